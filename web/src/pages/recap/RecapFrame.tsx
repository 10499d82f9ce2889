// The frame of the recap and growth pages: a centred column with a sticky header, back button
// and title, scrolling on its own.
import type { ReactNode } from 'react';
import { useNavigate } from 'react-router-dom';
import { recapTexts as T, useTexts } from '../../store';

export interface RecapFrameProps {
  testId: string;
  title: string;
  children: ReactNode;
}

export function RecapFrame({ testId, title, children }: RecapFrameProps) {
  const t = useTexts();
  const navigate = useNavigate();
  return (
    <section data-testid={testId} className="h-full overflow-y-auto bg-surface-bg pb-16 md:ml-[68px] md:pb-4">
      <div className="min-h-full w-full max-w-[42rem] md:mx-auto">
        <header className="sticky top-0 z-10 flex items-center gap-2 border-b border-line bg-surface/95 px-3 py-2 backdrop-blur-[4px]">
          <button
            type="button"
            aria-label={t(T.back)}
            title={t(T.back)}
            className="flex h-8 w-8 items-center justify-center rounded-full text-xl text-ink hover:bg-surface-soft"
            onClick={() => navigate(-1)}
          >
            ‹
          </button>
          <h1 className="text-base font-semibold text-ink">{title}</h1>
        </header>
        <div className="flex flex-col gap-3 p-3">{children}</div>
      </div>
    </section>
  );
}
