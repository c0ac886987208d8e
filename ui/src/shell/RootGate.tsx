import { useEffect } from 'react';
import { SessionStore, SignInView, useSession } from '../account';
import '../assets/fonts.css';
import { followStorageSpace, startWindowDrag } from '../bridge';
import { DiskFullBar } from '../views';
import './RootGate.css';
import { MainView } from './MainView';
import { syncTrayLabels } from './trayLabels';

let booted = false;

/**
 * The top view of the main window: splash while the session boots, then sign-in or the main view, under the
 * disk-full notice whenever the host finds no room for the window's changes. The main view shows the notice
 * inside its own window layer, so its panels and dialogs can sit above it.
 */
export function RootGate() {
  const status = useSession((s) => s.status);
  return (
    <>
      <GatedView />
      {(status === 'booting' || status === 'signedOut') && <DiskFullBar />}
    </>
  );
}

function GatedView() {
  const status = useSession((s) => s.status);

  useEffect(() => syncTrayLabels(), []);
  useEffect(() => followStorageSpace(), []);
  useEffect(() => {
    // Once per document, even when a development re-mount runs effects twice.
    if (booted) return;
    booted = true;
    void Promise.resolve(SessionStore.getState().boot()).catch(() => undefined);
  }, []);

  if (status === 'booting') {
    return (
      <div className="splash" onMouseDown={startWindowDrag} data-testid="splash">
        <span className="logo" style={{ width: 54, height: 36 }} aria-hidden="true" />
      </div>
    );
  }
  if (status === 'signedOut') return <SignInView />;
  return <MainView />;
}
