// The tests' deadlines and their bounded wait, one module for every layer (see tests/desktop/lib/deadline.mjs).
export { deadline, deadlineScale, quietFor, waitFor } from '../../tests/desktop/lib/deadline.mjs';
