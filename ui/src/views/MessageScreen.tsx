import type { ReactNode } from 'react';
import './MessageScreen.css';

/** A centred message of the stage: icon tile, title, body and a row of buttons. */
export function MessageScreen({ icon, title, body, children, testId }: {
  icon: ReactNode;
  title: string;
  body?: string;
  children?: ReactNode;
  testId?: string;
}) {
  return (
    <div className="message" data-testid={testId}>
      <div className="message-box">
        <div className="message-icon">{icon}</div>
        <h2 className="message-title">{title}</h2>
        {body ? <p className="message-body">{body}</p> : null}
        {children ? <div className="message-buttons">{children}</div> : null}
      </div>
    </div>
  );
}
