import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { inHost, isMac } from './frame/host';
import { initErrorReporting, reportError } from './frame/errorReporting';
import { roleOf, rootClasses } from './frame/role';
import { Placeholder } from './frame/Placeholder';
import logoUrl from './assets/logo.webp?inline';
import './assets/placeholder.css';

initErrorReporting();

const root = document.documentElement;
root.style.setProperty('--logo', `url("${logoUrl}")`);
const role = roleOf(window.location.search);
root.classList.add(...rootClasses(role, inHost, isMac));

const container = document.getElementById('root');
if (container) {
  createRoot(container, {
    onUncaughtError: (error) => reportError(error),
    onCaughtError: (error) => reportError(error),
    onRecoverableError: (error) => reportError(error),
  }).render(
    <StrictMode>
      <Placeholder role={role} />
    </StrictMode>,
  );
}
