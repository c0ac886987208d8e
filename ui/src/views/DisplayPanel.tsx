import { useRef, type ChangeEvent } from 'react';
import { FIXED_THEMES, paletteFor, setSettings, useSettings, useT, type RowId, type ThemeName } from '../settings';
import { IconChevronDown, IconChevronUp } from '../icons';
import { LanguageSection } from './LanguageSection';
import { StartupSection } from './StartupSection';
import { PlayersSection } from './PlayersSection';
import { usePanelFocus } from './panelFocus';
import { moveRow, setRowShown } from './rows';
import './panel.css';

const THEMES: readonly ThemeName[] = [...FIXED_THEMES, 'custom'];
const ROW_LABEL: Record<RowId, string> = { orig: 'display.rowOrig', tr: 'display.rowTr', rom: 'display.rowRom' };

/** The Display pop-over: every change is applied and saved at once. */
export function DisplayPanel() {
  const t = useT();
  const panel = useRef<HTMLDivElement>(null);
  usePanelFocus(panel);
  return (
    <div ref={panel} className="panel display-panel" role="dialog" tabIndex={-1} aria-label={t('display.aria')} data-testid="display-panel">
      <ThemeSection />
      <SliderSection heading={t('display.alpha')} field="alpha" min={0} max={100} unit="%" />
      <SliderSection heading={t('display.fontSize')} field="fontSize" min={18} max={56} unit="px" />
      <RowsSection />
      <LanguageSection />
      <AlignSection />
      <StartupSection />
      <PlayersSection />
    </div>
  );
}

function ThemeSection() {
  const t = useT();
  const theme = useSettings((s) => s.theme);
  const custom = useSettings((s) => s.custom);
  const palette = paletteFor(theme, custom);
  const name = t(`theme.${theme}`);

  const pick = (member: 'bg' | 'text' | 'sung') => (event: ChangeEvent<HTMLInputElement>) =>
    setSettings({ custom: { ...custom, [member]: event.currentTarget.value.toLowerCase() } });

  return (
    <section className="panel-section">
      <h3 className="panel-heading">{t('display.theme')}</h3>
      <div className="swatches">
        {THEMES.map((name) => {
          const p = paletteFor(name, custom);
          return (
            <button
              key={name}
              type="button"
              className={name === 'custom' ? 'swatch swatch-custom' : 'swatch'}
              style={{ background: p.bg }}
              title={t(`theme.${name}`)}
              aria-label={t(`theme.${name}`)}
              aria-pressed={theme === name}
              onClick={() => setSettings({ theme: name })}
              data-theme={name}
            >
              <span className="swatch-dot" style={{ background: p.sung }} />
            </button>
          );
        })}
      </div>
      <p className="theme-caption" data-testid="theme-caption">
        {t(palette.dark ? 'display.themeDark' : 'display.themeLight', { name })}
      </p>
      {theme === 'custom' && (
        <div className="pickers">
          <label className="picker">
            <input type="color" value={custom.bg.toLowerCase()} onChange={pick('bg')} />
            {t('display.customBg')}
          </label>
          <label className="picker">
            <input type="color" value={custom.text.toLowerCase()} onChange={pick('text')} />
            {t('display.customText')}
          </label>
          <label className="picker">
            <input type="color" value={custom.sung.toLowerCase()} onChange={pick('sung')} />
            {t('display.customSung')}
          </label>
        </div>
      )}
    </section>
  );
}

function SliderSection({ heading, field, min, max, unit }: {
  heading: string;
  field: 'alpha' | 'fontSize';
  min: number;
  max: number;
  unit: string;
}) {
  const value = useSettings((s) => s[field]);
  return (
    <section className="panel-section">
      <h3 className="panel-heading">
        <span>{heading}</span>
        <span className="panel-readout" data-testid={`${field}-readout`}>
          {value}
          {unit}
        </span>
      </h3>
      <input
        type="range"
        className="slider"
        min={min}
        max={max}
        step={1}
        value={value}
        aria-label={heading}
        style={{ ['--v' as string]: `${(((value - min) / (max - min)) * 100).toFixed(1)}%` }}
        onChange={(e) => setSettings({ [field]: Number(e.currentTarget.value) })}
      />
    </section>
  );
}

function RowsSection() {
  const t = useT();
  const rows = useSettings((s) => s.rows);
  const ruby = useSettings((s) => s.ruby);
  const marks = useSettings((s) => s.marks);
  return (
    <section className="panel-section">
      <h3 className="panel-heading">{t('display.rows')}</h3>
      <ul className="row-list">
        {rows.map(([id, shown], index) => (
          <li key={id} className="row-item" data-row={id}>
            <label>
              <input
                type="checkbox"
                checked={shown}
                aria-label={t(ROW_LABEL[id])}
                onChange={(e) => setSettings({ rows: setRowShown(rows, id, e.currentTarget.checked) })}
              />
              <span>{t(ROW_LABEL[id])}</span>
            </label>
            <button
              type="button"
              className="btn"
              title={t('display.moveUp')}
              aria-label={t('display.moveUp')}
              disabled={index === 0}
              onClick={() => setSettings({ rows: moveRow(rows, index, -1) })}
            >
              <IconChevronUp size={15} />
            </button>
            <button
              type="button"
              className="btn"
              title={t('display.moveDown')}
              aria-label={t('display.moveDown')}
              disabled={index === rows.length - 1}
              onClick={() => setSettings({ rows: moveRow(rows, index, 1) })}
            >
              <IconChevronDown size={15} />
            </button>
          </li>
        ))}
      </ul>
      <label className="check">
        <input type="checkbox" checked={ruby} onChange={(e) => setSettings({ ruby: e.currentTarget.checked })} />
        {t('display.ruby')}
      </label>
      <label className="check">
        <input type="checkbox" checked={marks} onChange={(e) => setSettings({ marks: e.currentTarget.checked })} />
        {t('display.marks')}
      </label>
      <p className="panel-hint">{t('display.rowsHint')}</p>
    </section>
  );
}

function AlignSection() {
  const t = useT();
  const align = useSettings((s) => s.align);
  return (
    <section className="panel-section">
      <h3 className="panel-heading">{t('display.align')}</h3>
      <div className="segmented" role="group" aria-label={t('display.align')}>
        <button type="button" className="btn" aria-pressed={align === 'center'} onClick={() => setSettings({ align: 'center' })}>
          {t('display.alignCenter')}
        </button>
        <button type="button" className="btn" aria-pressed={align === 'left'} onClick={() => setSettings({ align: 'left' })}>
          {t('display.alignLeft')}
        </button>
      </div>
    </section>
  );
}
