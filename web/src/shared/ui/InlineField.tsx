// A row with its label on the left and its control on the right. The label wraps the control so a
// click on the text focuses it and the control gets the label as its accessible name.
import type { ReactNode } from 'react';

export interface InlineFieldProps {
  label: string;
  control: ReactNode;
}

export function InlineField({ label, control }: InlineFieldProps) {
  return (
    <label className="flex items-center justify-between gap-3">
      <span className="text-[13px] text-ink">{label}</span>
      {control}
    </label>
  );
}
