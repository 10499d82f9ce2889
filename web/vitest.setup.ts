// Shared test setup: a clean local storage for every test.
import { afterEach } from 'vitest';

afterEach(() => {
  window.localStorage.clear();
});
