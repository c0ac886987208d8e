import { useEffect, useState } from 'react';
import { callHost, inHost, listenEvent } from '../bridge';
import type { WindowRole } from '../bridge';

/** A small live view for a role whose real view is not there yet: shows the role and the latest report. */
export function Placeholder({ role }: { role: WindowRole }) {
  const [report, setReport] = useState<unknown>(null);
  useEffect(() => {
    let stop: (() => void) | undefined;
    let live = true;
    if (inHost) {
      callHost('now_playing').then((r) => live && setReport({ report: r }), () => undefined);
      void listenEvent('now-playing', (e) => live && setReport(e.payload)).then((u) => (live ? (stop = u) : u()));
    }
    return () => {
      live = false;
      stop?.();
    };
  }, []);
  return (
    <div className="placeholder" data-role={role}>
      <div className="placeholder-role">Cantora · {role}</div>
      <pre className="placeholder-report" data-testid="now-playing">
        {report === null ? 'waiting for now-playing…' : JSON.stringify(report, null, 2)}
      </pre>
    </div>
  );
}
