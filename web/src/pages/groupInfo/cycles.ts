// The settings the group info page cycles through at a press, and their labels.
import type { ReportPolicy } from '../../api';
import type { BilingualText } from '../../store';
import { groupInfoTexts as T } from '../../store';

const reportCycle: readonly ReportPolicy[] = ['on_complete', 'always', 'silent'];
const governanceCycle = ['normal', 'strict', 'relaxed'] as const;

/** The value after `current`, wrapping; an absent policy counts as "on_complete". */
export function nextReportPolicy(current: string | null | undefined): ReportPolicy {
  const index = reportCycle.indexOf((current ?? 'on_complete') as ReportPolicy);
  return reportCycle[(index + 1) % reportCycle.length] ?? 'on_complete';
}

/** The value after `current`, wrapping; absent counts as "normal", an unknown level moves to "normal". */
export function nextGovernanceLevel(current: string | null | undefined): string {
  const index = governanceCycle.indexOf((current ?? 'normal') as (typeof governanceCycle)[number]);
  if (index < 0) return 'normal';
  return governanceCycle[(index + 1) % governanceCycle.length] ?? 'normal';
}

export function reportPolicyLabel(policy: string | null | undefined): BilingualText {
  if (policy === 'always') return T.reportAlways;
  if (policy === 'silent') return T.reportSilent;
  return T.reportOnComplete;
}

export function governanceLabel(level: string | null | undefined): BilingualText {
  if (level === 'strict') return T.governanceStrict;
  if (level === 'relaxed') return T.governanceRelaxed;
  return T.governanceNormal;
}
