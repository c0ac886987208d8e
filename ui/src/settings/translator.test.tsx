import { describe, expect, it } from 'vitest';
import { act, render, screen } from '@testing-library/react';
import { makeTranslator, richPieces, settingsStore, useT } from '.';

function QrHint() {
  const t = useT();
  return (
    <p data-testid="hint" data-lang={t.lang}>
      {t.rich('login.qrManual', { code: <b>ABCD-1234</b> })}
    </p>
  );
}

describe('the view translator', () => {
  it('puts view elements in place of placeholders and follows the interface language', () => {
    act(() => settingsStore.getState().set({ uiLang: 'en' }));
    render(<QrHint />);
    const hint = screen.getByTestId('hint');
    expect(hint.dataset.lang).toBe('en');
    expect(hint.querySelector('b')?.textContent).toBe('ABCD-1234');
    expect(hint.textContent).toBe(
      'Can’t scan it? In the app, go to “Profile → Sign in to Cantora (desktop)” and enter the code ABCD-1234',
    );
    act(() => settingsStore.getState().set({ uiLang: 'ja' }));
    expect(hint.dataset.lang).toBe('ja');
    expect(hint.textContent).toContain('コード ABCD-1234 を入力');
  });

  it('keeps placeholders without a part as literal text', () => {
    expect(richPieces('{a} and {b}', { b: 'B' }).map((piece) => (typeof piece === 'string' ? piece : 'element'))).toEqual([
      '{a} and ',
      'element',
    ]);
  });

  it('is a plain translate bound to its language', () => {
    const t = makeTranslator('zh-CN');
    expect(t.lang).toBe('zh-CN');
    expect(t('tray.quit')).toBe('退出 Cantora');
    expect(t('analyze.cost', { n: 10 })).toBe('10 代币');
  });
});
