/** Shows a transient notice; the window's toast is passed in from above. */
export type Notify = (msg: string, kind: 'success' | 'error') => void;
