// Moved to web/src/testing; this path keeps working for tests written against it (its `task` is running).
export { renderInShell, resetStore, runningTask as task } from '../testing/renderWithApp';
