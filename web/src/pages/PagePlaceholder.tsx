// Stand-in for a page whose view comes with a later change: its title and nothing else.
import { useTextPicker } from '../store/text';

export interface PagePlaceholderProps {
  testId: string;
  en: string;
  zh: string;
}

export function PagePlaceholder({ testId, en, zh }: PagePlaceholderProps) {
  const t = useTextPicker();
  return (
    <section className="native-mobile-tab-page p-6 md:ml-[68px]" data-testid={testId}>
      <h1 className="text-xl font-semibold text-ink">{t(en, zh)}</h1>
    </section>
  );
}
