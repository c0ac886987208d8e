import { useStore } from 'zustand';
import { storageSpace } from '../bridge';
import { IconWarnFilled } from '../icons';
import { useT } from '../settings';
import './UpdateBar.css';

/** The lasting notice at the top of the main window while the host finds the disk too full for a write. */
export function DiskFullBar() {
  const t = useT();
  const full = useStore(storageSpace.store, (s) => s.full);
  if (!full) return null;
  return (
    <div className="update-bar disk-full-bar" role="alert" data-testid="disk-full">
      <IconWarnFilled size={16} className="update-bar-icon disk-full-icon" />
      <span className="update-bar-text">{t('storage.full')}</span>
    </div>
  );
}
