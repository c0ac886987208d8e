import { afterEach, describe, expect, it } from 'vitest';
import { profileStore, sessionStore } from './instances';

const original = { session: { ...sessionStore.getState() }, profile: { ...profileStore.getState() } };

describe("the window's account stores", () => {
  afterEach(() => {
    sessionStore.setState(original.session);
    profileStore.setState(original.profile);
  });

  it('empty the profile store when another user signs in', () => {
    sessionStore.setState({ status: 'signedIn', user: { id: 'u1', email: 'a@cantora.test', displayName: 'A' } });
    profileStore.setState({ profile: { displayName: 'A', tokenBalance: 40 } as never, usage: { weekTotal: 3 } as never, status: 'ready' });
    sessionStore.setState({ user: { id: 'u2', email: 'b@cantora.test', displayName: 'B' } });
    expect(profileStore.getState()).toMatchObject({ profile: null, usage: null, status: 'idle' });
  });
});
