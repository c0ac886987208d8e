import './Skeleton.css';

/** Four sweeping bars while the lyrics are looked up. */
export function Skeleton({ label, centred }: { label: string; centred: boolean }) {
  return (
    <div className={centred ? 'skeleton center' : 'skeleton'} role="status" aria-label={label} aria-busy="true">
      <div className="skeleton-bar" />
      <div className="skeleton-bar" />
      <div className="skeleton-bar" />
      <div className="skeleton-bar" />
    </div>
  );
}
