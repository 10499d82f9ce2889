// The work of the account signed in now. A sign-out ends it: every request it made or still makes is refused,
// its answers are dropped (requests on their way are aborted), and what its flows do after an await changes
// nothing. A flow belongs to the scope that was current when it started, however long it runs: a sign-out and a
// sign-in in between must not turn its next request into one of the next account's, sent with that account's
// token. A renewed sign-in of the same account (a refused token, a failed check) ends nothing.
//
// Requests are bound by the request core: an operation binds its requests to the scope current at its start
// (`bindService` in resources/request.ts for one that makes several). Flows bind themselves: a write through
// the write hook, an upload, a chain of steps takes the scope when it starts and, after each await on anything
// but a request of the service (a native command, a timer), passes through `guard` or `check`.

/** What a flow of an account that has signed out ends with: never shown, never reported as a failure. */
export class AccountEndedError extends Error {
  constructor() {
    super('ACCOUNT_SIGNED_OUT');
    this.name = 'AccountEndedError';
  }
}

export function isAccountEnded(error: unknown): boolean {
  return error instanceof AccountEndedError;
}

export interface AccountScope {
  /** Aborted when the scope ends: a request made with it is cut off, its answer never read. */
  readonly signal: AbortSignal;
  readonly ended: boolean;
  /** Raises AccountEndedError once the scope has ended. */
  check(): void;
  /** `work`'s outcome, or AccountEndedError when the scope ended before it came. */
  guard<T>(work: Promise<T>): Promise<T>;
}

interface Live {
  scope: AccountScope;
  end: () => void;
}

function newScope(): Live {
  const controller = new AbortController();
  const scope: AccountScope = {
    signal: controller.signal,
    get ended() {
      return controller.signal.aborted;
    },
    check() {
      if (controller.signal.aborted) throw new AccountEndedError();
    },
    guard<T>(work: Promise<T>): Promise<T> {
      return work.then(
        (value) => {
          scope.check();
          return value;
        },
        (error: unknown) => {
          scope.check();
          throw error;
        },
      );
    },
  };
  return { scope, end: () => controller.abort() };
}

let current = newScope();

/** The scope of the account signed in now (a fresh one after a sign-out). */
export function accountScope(): AccountScope {
  return current.scope;
}

/** The sign-out's end of the account's work; the next account's work starts in a new scope. */
export function endAccountScope(): void {
  const ending = current;
  current = newScope();
  ending.end();
}
