// The tests' deadlines, scaled in one place for every layer (see tests/desktop/lib/deadline.mjs).
export { deadline, deadlineScale, quietFor } from '../../tests/desktop/lib/deadline.mjs';
