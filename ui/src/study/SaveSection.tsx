import { useEffect, useRef, useState } from 'react';
import { cardErrorMessage } from '../account';
import { IconCheckFilled } from '../icons';
import { useLyricsStore } from '../lyrics';
import { songKey as songKeyOf, usePlayerStore } from '../player';
import { formatNumber, useSettings, useT } from '../settings';
import { NEW_DECK, cardChoices, cardKey, defaultDeckTitle, type CardChoice } from './cards';
import { selectedDeck } from './cardStore';
import { CardStore, useCards } from './instances';
import type { Notify } from './notify';
import type { Tip } from './tipStore';

const NEW_DECK_MAX = 60;

/** The foot of a pinned tip: the deck to save to and one button per card choice. */
export function SaveSection({ tip, notify }: { tip: Tip; notify: Notify }) {
  const t = useT();
  const track = usePlayerStore((s) => s.track);
  const lang = useLyricsStore((s) => s.lang);
  const gloss = useSettings((s) => s.gloss);
  const decks = useCards((s) => s.decks);
  const targets = useCards((s) => s.targets);
  const saved = useCards((s) => s.saved);
  const pending = useCards((s) => s.pending);
  const [name, setName] = useState('');
  const nameField = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (CardStore.getState().decks === null) void CardStore.getState().loadDecks();
  }, []);

  const selection = selectedDeck(targets, decks, lang);
  useEffect(() => {
    if (selection === NEW_DECK) nameField.current?.focus();
  }, [selection]);

  if (!track) return null;
  const choices = cardChoices(tip.tok, tip.spans, tip.line);
  if (choices.length === 0) {
    return (
      <>
        <div className="tip-hint">{t('tip.noMeaning')}</div>
        <div className="tip-hint">{t('tip.closeHint')}</div>
      </>
    );
  }

  const song = songKeyOf(track);
  const hasLyricDeck = (decks ?? []).some((d) => d.lyrics && d.language === lang);
  const chosen = decks?.find((d) => d.id === selection);
  const typed = name.trim();

  const save = async (choice: CardChoice) => {
    try {
      const answer = await CardStore.getState().add(song, lang, track.title, track.artist, tip.line, choice, selection, typed);
      notify(
        answer.duplicate
          ? t('tip.duplicate', { front: choice.front, deck: answer.deckTitle })
          : t('tip.saved', { deck: answer.deckTitle }),
        'success',
      );
      if (selection === NEW_DECK) setName('');
    } catch (err) {
      if (err instanceof Error && err.message === 'pending') return;
      notify(cardErrorMessage(err, t), 'error');
    }
  };

  return (
    <div className="tip-save">
      <label className="tip-save-row">
        <span>{t('tip.saveTo')}</span>
        <select value={selection} onChange={(e) => CardStore.getState().setTarget(lang, e.target.value)} data-testid="tip-deck">
          {!hasLyricDeck && <option value="">{t('tip.defaultDeck', { title: defaultDeckTitle(lang, gloss) })}</option>}
          {(decks ?? []).map((deck) => (
            <option key={deck.id} value={deck.id}>
              {t('tip.deckOption', { title: deck.title, n: formatNumber(deck.cardCount, t.lang) })}
            </option>
          ))}
          <option value={NEW_DECK}>{t('tip.newDeck')}</option>
        </select>
      </label>
      {selection === NEW_DECK && (
        <input
          ref={nameField}
          className="tip-new-deck"
          maxLength={NEW_DECK_MAX}
          value={name}
          placeholder={t('tip.newDeckPlaceholder')}
          onChange={(e) => setName(e.target.value)}
        />
      )}
      {chosen && !chosen.lyrics && <div className="tip-warn">{t('tip.publishWarn')}</div>}
      <div className="tip-buttons">
        {choices.map((choice) => {
          const key = cardKey(song, choice, selection);
          const done = saved.has(key);
          const disabled = done || pending.has(key) || (selection === NEW_DECK && typed === '');
          return (
            <button
              key={`${choice.kind}|${choice.front}`}
              type="button"
              className={done ? 'btn btn-outline tip-save-button on' : 'btn btn-outline tip-save-button'}
              aria-pressed={done}
              disabled={disabled}
              onClick={() => void save(choice)}
            >
              {done && <IconCheckFilled size={13} />}
              {t(`tip.${choice.kind}`)}
              <span className="tip-front">{choice.front}</span>
            </button>
          );
        })}
      </div>
    </div>
  );
}
