import { useT } from '../../settings';

export function BackLink({ onBack }: { onBack: () => void }) {
  const t = useT();
  return (
    <button type="button" className="signin-link" onClick={onBack}>
      {t('login.otherMethods')}
    </button>
  );
}
