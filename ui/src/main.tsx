import './assets/window.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { inHost, initErrorReporting, isMac, reportError, roleOf, rootClasses } from './bridge';
import { OverlayRoot, RootGate } from './shell';
import { followDocumentLanguage, followRootStyle } from './settings';
import logoUrl from './assets/logo.webp?inline';
import './assets/base.css';

initErrorReporting();

const root = document.documentElement;
root.style.setProperty('--logo', `url("${logoUrl}")`);
const role = roleOf(window.location.search);
root.classList.add(...rootClasses(role, inHost, isMac));
followDocumentLanguage();
// The splash and sign-in view draw before the main view sets its palette: give them the theme on the root.
if (role === 'main') followRootStyle();

const container = document.getElementById('root');
if (container) {
  createRoot(container, {
    onUncaughtError: (error) => reportError(error),
    onCaughtError: (error) => reportError(error),
    onRecoverableError: (error) => reportError(error),
  }).render(<StrictMode>{role === 'overlay' ? <OverlayRoot /> : <RootGate />}</StrictMode>);
}
