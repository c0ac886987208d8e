import { useEffect, useRef } from 'react';
import { buildSettings } from '../config';
import { callHost, inHost, openExternal } from '../bridge';
import { formatNumber, useT } from '../settings';
import { profileStore, sessionStore, useProfile, useSession } from '../account';
import { usePanelFocus } from './panelFocus';
import { VersionRow } from './VersionRow';
import './UpdateBar.css';
import './panel.css';
import './AccountPanel.css';


/** Tokens a newly analysed song costs. */
export const ANALYSIS_COST = 10;

const LINKS = [
  { key: 'account.appStore', url: () => buildSettings.linkAppStore },
  { key: 'account.googlePlay', url: () => buildSettings.linkGooglePlay },
  { key: 'account.cantoraSite', url: () => buildSettings.linkCantoraSite },
  { key: 'account.site', url: () => buildSettings.linkSite },
] as const;

function OutwardArrow() {
  return (
    <svg className="account-link-arrow" viewBox="0 0 24 24" width="14" height="14" aria-hidden="true">
      <path d="M7 17 17 7M9 7h8v8" fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

/**
 * The account pop-over: who, tokens, links, version, Log out, and in the desktop host "Quit Cantora" (on a
 * desktop without a tray icon the only way out besides closing the window). Each opening refreshes the figures.
 */
export function AccountPanel({ host = inHost }: { host?: boolean }) {
  const t = useT();
  const user = useSession((s) => s.user);
  const profile = useProfile((s) => s.profile);
  const usage = useProfile((s) => s.usage);
  const status = useProfile((s) => s.status);
  const panel = useRef<HTMLDivElement>(null);
  usePanelFocus(panel);

  useEffect(() => {
    void profileStore.getState().load();
  }, []);

  const name = profile?.displayName || user?.displayName || t('account.member');
  const number = (n: unknown) => (typeof n === 'number' && Number.isFinite(n) ? formatNumber(n, t.lang) : '—');
  const lyricsSpent = usage?.usage?.lyrics_analysis;

  return (
    <div ref={panel} className="panel account-panel" role="dialog" tabIndex={-1} aria-label={t('account.aria')} data-testid="account-panel">
      <section className="account-who">
        <strong className="account-name">{name}</strong>
        {user?.email && <span className="account-email">{user.email}</span>}
      </section>

      <section className="account-tokens" aria-busy={status === 'loading'}>
        <div className="account-row">
          <span>{t('account.balance')}</span>
          <span className="account-figure" data-testid="account-balance">
            {profile ? number(profile.tokenBalance) : '—'}
          </span>
        </div>
        <div className="account-row">
          <span>{usage?.weekLabel ? t('account.weekOf', { range: usage.weekLabel }) : t('account.week')}</span>
          <span className="account-figure">{usage ? number(usage.weekTotal) : '—'}</span>
        </div>
        {usage && typeof lyricsSpent === 'number' && lyricsSpent > 0 && (
          <p className="panel-hint">{t('account.lyricsSpent', { n: number(lyricsSpent) })}</p>
        )}
        <p className="panel-hint">{t('account.costHint', { n: ANALYSIS_COST })}</p>
      </section>

      <nav className="account-links">
        {LINKS.map((link) => (
          <button key={link.key} type="button" className="account-link" onClick={() => void openExternal(link.url()).catch(() => undefined)}>
            <span>{t(link.key)}</span>
            <OutwardArrow />
          </button>
        ))}
      </nav>

      <VersionRow />

      <button type="button" className="btn btn-outline account-logout" onClick={() => void sessionStore.getState().logout()}>
        {t('account.logout')}
      </button>
      {host && (
        <button type="button" className="btn btn-outline account-quit" onClick={() => void callHost('app_quit').catch(() => undefined)}>
          {t('account.quit')}
        </button>
      )}
    </div>
  );
}
