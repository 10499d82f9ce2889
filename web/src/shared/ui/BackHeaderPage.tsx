// The frame of a page reached from another (approvals, group info, the recap pages): a centred column that
// scrolls on its own under a sticky header with a back button ("‹", a step back in the history), the title
// and, when given, something at the header's end.
import type { ReactNode } from 'react';
import { useNavigate } from 'react-router-dom';

export interface BackHeaderPageProps {
  testId: string;
  title: string;
  /** The back button's name and tooltip. */
  backLabel: string;
  /** Drawn at the end of the header (a count). */
  headerEnd?: ReactNode;
  children: ReactNode;
}

export function BackHeaderPage({ testId, title, backLabel, headerEnd, children }: BackHeaderPageProps) {
  const navigate = useNavigate();
  return (
    <section data-testid={testId} className="h-full overflow-y-auto bg-surface-bg pb-16 md:ml-[68px] md:pb-4">
      <div className="mx-auto min-h-full w-full max-w-[42rem]">
        <header className="sticky top-0 z-10 flex items-center gap-2 border-b border-line bg-surface/95 px-3 py-2 backdrop-blur-[4px]">
          <button
            type="button"
            aria-label={backLabel}
            title={backLabel}
            className="flex h-8 w-8 items-center justify-center rounded-full text-xl text-ink hover:bg-surface-soft"
            onClick={() => navigate(-1)}
          >
            ‹
          </button>
          <h1 className="flex-1 text-base font-semibold text-ink">{title}</h1>
          {headerEnd}
        </header>
        {children}
      </div>
    </section>
  );
}
