import { analyzeErrorMessage, ProfileStore } from '../account';
import { IconRefresh, IconSparkles } from '../icons';
import { settingsStore, useSettings, useT } from '../settings';
import { ANALYSIS_COST } from './analysisStore';
import { AnalysisStore, useAnalysis } from './instances';
import type { Notify } from './notify';
import './study.css';

async function analyse(notify: Notify, t: ReturnType<typeof useT>) {
  try {
    const { charged } = await AnalysisStore.getState().run();
    if (typeof charged === 'number' && charged !== 0) {
      notify(t('analyze.doneCharged', { n: charged }), 'success');
      // The balance shown in the account panel follows the charge.
      void Promise.resolve(ProfileStore.getState().load()).catch(() => undefined);
    } else {
      notify(t('analyze.doneFree'), 'success');
    }
  } catch (err) {
    notify(analyzeErrorMessage(err, t), 'error');
  }
}

/** The top bar's analysis control: the analyze button while no analysis is shown, else the show/hide toggle. */
export function AnalyzeControl({ notify }: { notify: Notify }) {
  const t = useT();
  const status = useAnalysis((s) => s.status);
  const on = useSettings((s) => s.analysisOn);
  if (status === 'idle') return null;
  if (status === 'ready') {
    return (
      <button
        type="button"
        className={on ? 'btn analyze-toggle on' : 'btn analyze-toggle'}
        aria-pressed={on}
        title={t(on ? 'analyze.hide' : 'analyze.show')}
        onClick={() => settingsStore.getState().set({ analysisOn: !on })}
        data-testid="analyze-toggle"
      >
        <IconSparkles size={15} />
        {t('analyze.toggle')}
      </button>
    );
  }
  const running = status === 'analyzing';
  return (
    <button
      type="button"
      className="btn analyze-button"
      disabled={status !== 'available'}
      title={t('analyze.buttonTitle')}
      onClick={() => void analyse(notify, t)}
      data-testid="analyze-button"
    >
      {running ? <IconRefresh size={15} className="spin" /> : <IconSparkles size={15} />}
      {t(running ? 'analyze.running' : 'analyze.button')}
      {status === 'available' && <span className="cost-chip">{t('analyze.cost', { n: ANALYSIS_COST })}</span>}
    </button>
  );
}
