// Imported first by the entry module, so the shim runs before any library or application code.
import { compatShim } from './compatShim';

compatShim();
