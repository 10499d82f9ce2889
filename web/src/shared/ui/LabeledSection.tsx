// A section headed by a small upper-case muted label, its children spaced below.
import type { ReactNode } from 'react';

export interface LabeledSectionProps {
  label: string;
  children?: ReactNode;
}

export function LabeledSection({ label, children }: LabeledSectionProps) {
  return (
    <section className="space-y-2">
      <h3 className="text-[10px] font-semibold uppercase tracking-wide text-ink-mute">{label}</h3>
      {children}
    </section>
  );
}
