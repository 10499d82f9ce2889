// Profession team presets, profession detection and the company profile record.
import { isObject } from './guards';

export interface PresetMember {
  id: string;
  name: string;
  role: { en: string; zh: string };
  avatar: string;
}

export interface ProfessionTeam {
  id: string;
  icon: string;
  label: { en: string; zh: string };
  teamSummary: { en: string; zh: string };
  members: PresetMember[];
}

type MemberRow = [id: string, name: string, en: string, zh: string];

function team(
  id: string,
  icon: string,
  label: [string, string],
  summary: [string, string],
  members: MemberRow[],
): ProfessionTeam {
  return {
    id,
    icon,
    label: { en: label[0], zh: label[1] },
    teamSummary: { en: summary[0], zh: summary[1] },
    members: members.map(([memberId, name, en, zh]) => ({
      id: memberId,
      name,
      role: { en, zh },
      // Reva's avatar is "V"; every other persona uses its first letter.
      avatar: memberId === 'reva' ? 'V' : name.charAt(0).toUpperCase(),
    })),
  };
}

/** The 13 teams in their significant order; the first is the default profession. */
export const professionTeamList: readonly ProfessionTeam[] = [
  team(
    'contract-review',
    '\u{1F4C4}',
    ['Contract Review', '合同审查'],
    ['Intake · Risk · Summary · Confirmation', '接收 · 风险 · 摘要 · 确认'],
    [
      ['intake', 'Iris', 'Intake', '接收'],
      ['risk', 'Rex', 'Risk', '风险'],
      ['summary', 'Sana', 'Summary', '摘要'],
      ['confirm', 'Connie', 'Confirmation', '确认'],
    ],
  ),
  team(
    'proposal-writer',
    '\u{1F9FE}',
    ['Proposal Writer', '方案写作'],
    ['Brief · Structure · Writing · Review', '需求 · 结构 · 撰写 · 复核'],
    [
      ['brief', 'Bea', 'Brief', '需求'],
      ['structure', 'Theo', 'Structure', '结构'],
      ['writer', 'Wynn', 'Writing', '撰写'],
      ['review', 'Rina', 'Review', '复核'],
    ],
  ),
  team(
    'customer-follow-up',
    '\u{1F91D}',
    ['Customer Follow-up', '客户跟进'],
    ['Context · Risk · Next step · Draft', '上下文 · 风险 · 下一步 · 话术'],
    [
      ['context', 'Cleo', 'Context', '上下文'],
      ['risk', 'Rory', 'Risk Signal', '风险信号'],
      ['next', 'Nia', 'Next Step', '下一步'],
      ['draft', 'Drew', 'Message Draft', '话术草稿'],
    ],
  ),
  team(
    'research-assistant',
    '\u{1F50E}',
    ['Research Assistant', '研究助理'],
    ['Source · Compare · Insight · Note', '资料 · 对比 · 洞察 · 笔记'],
    [
      ['source', 'Sora', 'Source Reader', '资料阅读'],
      ['compare', 'Cam', 'Compare', '对比'],
      ['insight', 'Ines', 'Insight', '洞察'],
      ['note', 'Nora', 'Research Note', '研究笔记'],
    ],
  ),
  team(
    'operations-coordinator',
    '\u{1F9ED}',
    ['Operations Coordinator', '运营协调'],
    ['Coordinator · Router · Reminder · Reviewer', '协调 · 分流 · 提醒 · 复核'],
    [
      ['rory', 'Rory', 'Router', '分流'],
      ['skye', 'Skye', 'Status', '状态'],
      ['lina', 'Lina', 'Reminder', '提醒'],
      ['reva', 'Reva', 'Review', '复核'],
    ],
  ),
  team(
    'coding-assistant',
    '\u2328\uFE0F',
    ['Coding Assistant', '编码助理'],
    ['Plan · Patch · Review · Test', '规划 · 改码 · 复核 · 测试'],
    [
      ['planner', 'Pax', 'Planner', '规划'],
      ['builder', 'Bryn', 'Builder', '实现'],
      ['reviewer', 'Reed', 'Reviewer', '复核'],
      ['tester', 'Tess', 'Tester', '测试'],
    ],
  ),
  team(
    'browser-qa',
    '\u{1F310}',
    ['Browser QA', '浏览器 QA'],
    ['Explore · Click · Verify · Report', '巡检 · 点击 · 验证 · 报告'],
    [
      ['explorer', 'Eve', 'Explorer', '巡检'],
      ['operator', 'Owen', 'Operator', '操作'],
      ['verifier', 'Vera', 'Verifier', '验证'],
      ['reporter', 'Rae', 'Reporter', '报告'],
    ],
  ),
  team(
    'founder',
    '\u{1F4BC}',
    ['Founder / Operator', '创始人 / 运营'],
    ['Strategist · Operator · Hiring · Finance', '战略 · 运营 · 招聘 · 财务'],
    [
      ['strategist', 'Maya', 'Strategist', '战略'],
      ['operator', 'Oscar', 'Operator', '运营'],
      ['hiring', 'Hailey', 'Hiring', '招聘'],
      ['finance', 'Finn', 'Finance', '财务'],
    ],
  ),
  team(
    'developer',
    '\u{1F4BB}',
    ['Software Developer', '软件开发'],
    ['Backend · Frontend · DevOps · QA', '后端 · 前端 · 运维 · 测试'],
    [
      ['be', 'Bay', 'Backend', '后端'],
      ['fe', 'Frey', 'Frontend', '前端'],
      ['devops', 'Devo', 'DevOps', '运维'],
      ['qa', 'Quinn', 'QA', '测试'],
    ],
  ),
  team(
    'marketing',
    '\u{1F4E3}',
    ['Marketing', '市场营销'],
    ['Strategy · Copy · Designer · Analyst', '策略 · 文案 · 设计 · 分析'],
    [
      ['strat', 'Mara', 'Strategy', '策略'],
      ['copy', 'Cal', 'Copy', '文案'],
      ['design', 'Daria', 'Design', '设计'],
      ['analyst', 'Avi', 'Analyst', '分析'],
    ],
  ),
  team(
    'product',
    '\u{1F3AF}',
    ['Product Manager', '产品经理'],
    ['Research · PRD · Analyst · Roadmap', '研究 · 文档 · 分析 · 规划'],
    [
      ['researcher', 'Rae', 'Research', '研究'],
      ['writer', 'Wren', 'PRD', '文档'],
      ['analyst', 'Ana', 'Analyst', '分析'],
      ['roadmap', 'Rio', 'Roadmap', '规划'],
    ],
  ),
  team(
    'designer',
    '\u{1F3A8}',
    ['Designer', '设计师'],
    ['UX · UI · Brand · Research', '体验 · 界面 · 品牌 · 研究'],
    [
      ['ux', 'Uma', 'UX', '体验'],
      ['ui', 'Ivy', 'UI', '界面'],
      ['brand', 'Bran', 'Brand', '品牌'],
      ['research', 'Ren', 'Research', '研究'],
    ],
  ),
  team(
    'content',
    '\u270D',
    ['Content Creator', '内容创作'],
    ['Editor · Research · Promo · SEO', '编辑 · 研究 · 推广 · SEO'],
    [
      ['editor', 'Eli', 'Editor', '编辑'],
      ['researcher', 'Rio', 'Research', '研究'],
      ['promoter', 'Pia', 'Promo', '推广'],
      ['seo', 'Sage', 'SEO', '优化'],
    ],
  ),
];

/** The teams keyed by profession id, in table order. */
export const professionTeams: Readonly<Record<string, ProfessionTeam>> = Object.fromEntries(
  professionTeamList.map((entry) => [entry.id, entry]),
);

export const defaultProfessionId = 'contract-review';

export const presetMemberCount: number = professionTeamList.reduce((sum, entry) => sum + entry.members.length, 0);

/** The first team in table order holding the member id, with the member. */
export function findPresetMember(memberId: string): { team: ProfessionTeam; member: PresetMember } | undefined {
  for (const entry of professionTeamList) {
    const member = entry.members.find((candidate) => candidate.id === memberId);
    if (member) return { team: entry, member };
  }
  return undefined;
}

export function detectProfession(project: { code?: unknown; name?: unknown } | null | undefined): string {
  const code = typeof project?.code === 'string' ? project.code : '';
  const name = typeof project?.name === 'string' ? project.name : '';
  const text = `${code} ${name}`.toLowerCase();
  return professionTeamList.find((entry) => text.includes(entry.id))?.id ?? defaultProfessionId;
}

export function templateForProfession(professionId?: string | null): string {
  switch (professionId) {
    case 'founder':
    case 'marketing':
    case 'content':
      return 'sales-strike-team';
    case 'contract-review':
      return 'contract-risk-ladder';
    case 'proposal-writer':
      return 'proposal-delivery-team';
    default:
      return 'merchant-ops-loop';
  }
}

// ---- Company profile ----

export type PriorityStatus = 'now' | 'next' | 'later';

export interface CompanyPriority {
  id: string;
  title: string;
  status: PriorityStatus;
  owner?: string;
  [key: string]: unknown;
}

export interface CompanyGoal {
  id: string;
  title: string;
  metric?: string;
  due?: string;
  [key: string]: unknown;
}

export interface CompanyProfile {
  vision: string;
  mission: string;
  values: string[];
  priorities: CompanyPriority[];
  goals: CompanyGoal[];
}

/** The profile as edited and saved, travelling with its project. */
export interface CompanyProfileDraft {
  vision?: unknown;
  mission?: unknown;
  values?: unknown;
  priorities?: unknown;
  goals?: unknown;
  projectId?: string;
}

export function parseCompanyProfile(text: string | null | undefined): CompanyProfile | undefined {
  if (!text) return undefined;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return undefined;
  }
  if (!isObject(value) || typeof value.vision !== 'string' || !Array.isArray(value.values)) return undefined;
  const rawPriorities = Array.isArray(value.priorities) ? value.priorities : [];
  const rawGoals = Array.isArray(value.goals) ? value.goals : [];
  if (rawPriorities.some((entry) => entry === null) || rawGoals.some((entry) => entry === null)) return undefined;

  const priorities: CompanyPriority[] = [];
  for (const entry of rawPriorities) {
    if (!isObject(entry) || typeof entry.title !== 'string') continue;
    if (entry.status !== 'now' && entry.status !== 'next' && entry.status !== 'later') continue;
    priorities.push({
      ...entry,
      id: entry.id === undefined ? `p${priorities.length + 1}` : entry.id,
    } as CompanyPriority);
  }
  const goals: CompanyGoal[] = [];
  for (const entry of rawGoals) {
    if (!isObject(entry) || typeof entry.title !== 'string') continue;
    goals.push({ ...entry, id: entry.id === undefined ? `g${goals.length + 1}` : entry.id } as CompanyGoal);
  }
  return {
    vision: value.vision,
    mission: typeof value.mission === 'string' ? value.mission : '',
    values: value.values.filter((entry): entry is string => typeof entry === 'string' && entry.trim() !== ''),
    priorities,
    goals,
  };
}

export function defaultCompanyProfile(project?: { code?: unknown; name?: unknown } | null): CompanyProfile {
  const preset = project ? professionTeams[detectProfession(project)] : undefined;
  return {
    vision: preset
      ? `${preset.teamSummary.en} · ${preset.teamSummary.zh}`
      : 'Turn chat into a modular AI workforce · 让聊天成为模块化 AI 劳动力入口',
    mission: 'Keep chat light and execution traceable · 聊天保持轻，执行和治理可追溯',
    values: ['Chat-first · 聊天优先', 'Module-first · 模块优先', 'Human approval when needed · 关键环节保留人工确认'],
    priorities: [
      { id: 'p1', title: 'Ship latest Varnu module experience · 上线最新 Varnu 模块体验', status: 'now' },
      { id: 'p2', title: 'Stabilize operator adapters · 稳定运营适配层', status: 'next' },
    ],
    goals: [
      { id: 'g1', title: 'Launch Varnu international v1 · 发布 Varnu 国际版 v1', metric: 'Website + app + admin live' },
    ],
  };
}

function asText(value: unknown): string {
  return value === undefined || value === null ? '' : String(value);
}

function hasId(value: unknown): boolean {
  return value !== undefined && value !== null && value !== '';
}

export function normalizeCompanyProfile(profile: CompanyProfileDraft): CompanyProfile {
  const vision = asText(profile.vision).trim() || 'Turn chat into an AI team';
  const mission = asText(profile.mission).trim();
  const values = Array.isArray(profile.values)
    ? profile.values.map((entry) => asText(entry).trim()).filter((entry) => entry !== '')
    : [];
  const priorities: CompanyPriority[] = [];
  if (Array.isArray(profile.priorities)) {
    for (const entry of profile.priorities) {
      if (!isObject(entry) || typeof entry.title !== 'string' || entry.title.trim() === '') continue;
      const status: PriorityStatus = entry.status === 'now' || entry.status === 'later' ? entry.status : 'next';
      const cleaned: CompanyPriority = {
        id: hasId(entry.id) ? String(entry.id) : `p${priorities.length + 1}`,
        title: entry.title.trim(),
        status,
      };
      if (entry.owner !== undefined) cleaned.owner = entry.owner as string;
      priorities.push(cleaned);
    }
  }
  const goals: CompanyGoal[] = [];
  if (Array.isArray(profile.goals)) {
    for (const entry of profile.goals) {
      if (!isObject(entry) || typeof entry.title !== 'string' || entry.title.trim() === '') continue;
      const cleaned: CompanyGoal = {
        id: hasId(entry.id) ? String(entry.id) : `g${goals.length + 1}`,
        title: entry.title.trim(),
      };
      if (entry.metric !== undefined) cleaned.metric = entry.metric as string;
      if (entry.due !== undefined) cleaned.due = entry.due as string;
      goals.push(cleaned);
    }
  }
  return { vision, mission, values, priorities, goals };
}

/** The stored JSON text of a cleaned profile: keys in their fixed order, indented by 2 spaces. */
export function companyProfileJson(profile: CompanyProfile): string {
  return JSON.stringify(profile, null, 2);
}
