// Web mode: the page only hands the window over to the web workspace.
import { useEffect, useState } from 'react';
import { isDesktopApp } from '../native';
import { webRedirectTexts } from '../store/texts/common';
import { resolveWebImUrl } from './mode';

export const webRedirectDelayMs = 120;

export { webRedirectTexts };

/** How the page leaves; tests swap it, since the engine's location cannot be replaced. */
export const pageExit = {
  replace(url: string): void {
    window.location.replace(url);
  },
  /** True where the page stays after `replace`: the desktop window hands other addresses to the desktop. */
  staysAfterReplace(): boolean {
    return isDesktopApp();
  },
};

export function WebModeRedirect() {
  const target = resolveWebImUrl();
  // In the desktop window the page never leaves: once handed over it says where the workspace went, instead
  // of "Opening …" for ever.
  const [handedOver, setHandedOver] = useState<string | null>(null);

  useEffect(() => {
    const timer = window.setTimeout(() => {
      pageExit.replace(target);
      if (pageExit.staysAfterReplace()) setHandedOver(target);
    }, webRedirectDelayMs);
    return () => window.clearTimeout(timer);
  }, [target]);
  const opened = handedOver === target;

  return (
    <div className="flex min-h-screen items-center justify-center bg-surface-bg p-6" data-testid="native-web-redirect">
      <div className="w-full max-w-sm rounded-2xl bg-surface p-6 text-center shadow-lg">
        <div className="mx-auto mb-4 flex h-12 w-12 items-center justify-center rounded-xl bg-brand text-xl font-bold text-white">
          V
        </div>
        <h1 className="text-lg font-semibold text-ink" role={opened ? 'status' : undefined}>
          {opened ? webRedirectTexts.openedHeading : webRedirectTexts.heading}
        </h1>
        <p className="mt-2 text-sm text-ink-mute">{opened ? webRedirectTexts.openedBody : webRedirectTexts.body}</p>
        <a className="mt-4 inline-block font-medium text-brand underline" href={target}>
          {opened ? webRedirectTexts.openAgain : webRedirectTexts.openNow}
        </a>
      </div>
    </div>
  );
}
