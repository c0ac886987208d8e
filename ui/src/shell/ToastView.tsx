import { useStore } from 'zustand';
import { IconCheckFilled, IconWarnFilled } from '../icons';
import { ToastStore } from '../views';
import './ToastView.css';

/** The main window's transient notice. */
export function ToastView() {
  const msg = useStore(ToastStore, (s) => s.msg);
  const kind = useStore(ToastStore, (s) => s.kind);
  return (
    <div className={msg !== null ? `toast on ${kind}` : 'toast'} role="status" aria-live="polite" data-testid="toast">
      {msg !== null && (
        <>
          {kind === 'error' ? (
            <IconWarnFilled size={16} className="toast-icon error" />
          ) : (
            <IconCheckFilled size={16} className="toast-icon success" />
          )}
          <span>{msg}</span>
        </>
      )}
    </div>
  );
}
