import { useSongKey } from '../player';
import { SONG_LANGUAGES, songLanguageName, useLyricsStore } from '../lyrics';
import { usePlayerStore } from '../player';
import { INTERFACE_LANGUAGES, setLangOverride, setSettings, useSettings, useT, type UiLang } from '../settings';
import './panel.css';

// These interfaces have long labels, so they sit above their drop-downs.
const STACKED: ReadonlySet<string> = new Set(['en', 'es', 'vi']);

/** Interface language, this song's language and the explanation language. */
export function LanguageSection() {
  const t = useT();
  const uiLang = useSettings((s) => s.uiLang);
  const gloss = useSettings((s) => s.gloss);
  const songKey = useSongKey();
  const playing = usePlayerStore((s) => s.track !== null);
  const override = useSettings((s) => (songKey !== null ? s.langOverrides[songKey] : undefined));
  const detected = useLyricsStore((s) => s.detected);

  const rowClass = STACKED.has(t.lang) ? 'lang-row stacked' : t.lang === 'ja' ? 'lang-row wide-label' : 'lang-row';

  return (
    <section className="panel-section">
      <h3 className="panel-heading">{t('display.language')}</h3>
      <InterfaceLanguageRow
        className={rowClass}
        id="ui-lang"
        label={t('display.uiLang')}
        value={uiLang}
        onPick={(lang) => setSettings({ uiLang: lang })}
      />
      {playing && songKey !== null && (
        <div className={rowClass}>
          <label htmlFor="song-lang">{t('display.songLang')}</label>
          <select
            id="song-lang"
            value={override ?? 'auto'}
            onChange={(e) => {
              const code = e.currentTarget.value;
              setLangOverride(songKey, code === 'auto' ? null : code);
            }}
          >
            <option value="auto">{t('display.autoDetect', { lang: songLanguageName(detected, t.lang) })}</option>
            {SONG_LANGUAGES.map((code) => (
              <option key={code} value={code}>
                {songLanguageName(code, t.lang)}
              </option>
            ))}
          </select>
        </div>
      )}
      <InterfaceLanguageRow
        className={rowClass}
        id="gloss-lang"
        label={t('display.gloss')}
        value={gloss}
        onPick={(lang) => setSettings({ gloss: lang })}
      />
      <p className="panel-hint">{t('display.glossHint')}</p>
    </section>
  );
}

interface InterfaceLanguageRowProps {
  className: string;
  id: string;
  label: string;
  value: UiLang;
  onPick: (lang: UiLang) => void;
}

/** A labelled drop-down of the interface languages, each under its own name. */
function InterfaceLanguageRow({ className, id, label, value, onPick }: InterfaceLanguageRowProps) {
  return (
    <div className={className}>
      <label htmlFor={id}>{label}</label>
      <select id={id} value={value} onChange={(e) => onPick(e.currentTarget.value as UiLang)}>
        {INTERFACE_LANGUAGES.map((l) => (
          <option key={l.code} value={l.code}>
            {l.ownName}
          </option>
        ))}
      </select>
    </div>
  );
}
