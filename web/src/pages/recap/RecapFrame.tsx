// The frame of the recap and growth pages: the back-header page with its content in one spaced column.
import type { ReactNode } from 'react';
import { BackHeaderPage } from '../../shared/ui';
import { recapTexts as T, useTexts } from '../../store';

export interface RecapFrameProps {
  testId: string;
  title: string;
  children: ReactNode;
}

export function RecapFrame({ testId, title, children }: RecapFrameProps) {
  const t = useTexts();
  return (
    <BackHeaderPage testId={testId} title={title} backLabel={t(T.back)}>
      <div className="flex flex-col gap-3 p-3">{children}</div>
    </BackHeaderPage>
  );
}
