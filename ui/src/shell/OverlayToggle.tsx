import { useStore } from 'zustand';
import { useT } from '../settings';
import { IconOverlay } from '../icons';
import { OverlayStatusStore, overlayControl } from '../overlay';

/** Shows or hides the desktop lyrics; the mark follows the host's overlay events, never the click itself. */
export function OverlayToggle() {
  const t = useT();
  const visible = useStore(OverlayStatusStore, (s) => s.visible);
  return (
    <button
      type="button"
      className={visible ? 'btn icon-btn on' : 'btn icon-btn'}
      title={t('top.overlayTitle')}
      aria-label={t('top.overlayTitle')}
      aria-pressed={visible}
      onClick={() => void overlayControl.setVisible(!OverlayStatusStore.getState().visible).catch(() => undefined)}
    >
      <IconOverlay size={18} />
    </button>
  );
}
