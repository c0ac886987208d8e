// Where features that have not landed yet plug into the views; each shows or does nothing until then.
import { createSlot, createViewSlot } from '../bridge';

/** The update bar of the main window. */
export const UpdateBar = createViewSlot();
/** The account panel's version row with the update control. */
export const AccountVersionRow = createViewSlot();
/** Starts the update checks; returns the stop action. */
export const updateChecks = createSlot<() => () => void>(() => () => undefined);
