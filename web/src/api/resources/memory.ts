// Project memory items and the company goals kept as one of them.
import { companyProfileTag, companyProfileTitle } from '../constants';
import { cut, toMemoryItem, toMemorySummary } from '../mappers';
import {
  companyProfileJson,
  defaultCompanyProfile,
  normalizeCompanyProfile,
  parseCompanyProfile,
  type CompanyProfile,
  type CompanyProfileDraft,
} from '../presets';
import {
  bindService,
  del,
  enc,
  fetchProjects,
  field,
  get,
  given,
  isObject,
  itemsOf,
  nonEmpty,
  patch,
  post,
  type ServiceAt,
} from './request';
import type { MemoryItem, MemoryItemDraft, MemoryList, MemoryQuery, ServiceMemoryItem } from '../records/memory';

const companyProfileQuery = `?q=${new URLSearchParams({ q: companyProfileTitle }).toString().slice(2)}&limit=20`;

async function findCompanyProfileItem(base: ServiceAt, projectId: string): Promise<ServiceMemoryItem | undefined> {
  let items: ServiceMemoryItem[];
  try {
    items = itemsOf<ServiceMemoryItem>(
      await get(base, `/workspace/projects/${enc(projectId)}/memory-items${companyProfileQuery}`),
    );
  } catch {
    return undefined;
  }
  return items.find(
    (item) => item.title === companyProfileTitle || (Array.isArray(item.tags) && item.tags.includes(companyProfileTag)),
  );
}

export const memoryApi = {
  async listMemoryItems(
    base: string,
    projectId: string | null | undefined,
    query: MemoryQuery = {},
  ): Promise<MemoryList> {
    if (!projectId) return { items: [] };
    const limit = query.limit || 30;
    const visibility = query.visibility ? `&visibility=${enc(query.visibility)}` : '';
    const answer = await get(base, `/workspace/projects/${enc(projectId)}/memory-items?limit=${limit}${visibility}`);
    const items = itemsOf<ServiceMemoryItem>(answer).map(toMemoryItem);
    const summary = field(answer, 'summary');
    return isObject(summary) ? { items, summary: toMemorySummary(summary) } : { items };
  },
  async createMemoryItem(base: ServiceAt, projectId: string, draft: MemoryItemDraft): Promise<MemoryItem> {
    const text = (draft.text ?? '').trim();
    if (!text) throw new Error('MEMORY_SUMMARY_REQUIRED');
    const body = {
      title: cut(draft.title || text, 160),
      content: text,
      summaryText: cut(text, 4000),
      memoryType: draft.memoryType || 'FACT',
      visibility: draft.visibility || 'PROJECT',
      ...nonEmpty({
        sourceSessionId: draft.sourceSessionId,
        sourceTaskId: draft.sourceTaskId,
        sourceArtifactId: draft.sourceArtifactId,
      }),
      tags: draft.tags ?? ['native-client'],
      ...given({ pinned: draft.pinned, importanceScore: draft.importanceScore, metadata: draft.metadata }),
    };
    const answer = await post<ServiceMemoryItem>(base, `/workspace/projects/${enc(projectId)}/memory-items`, body);
    field(answer, 'id');
    return toMemoryItem(answer);
  },
  deleteMemoryItem(base: string, memoryItemId: string): Promise<unknown> {
    return del(base, `/workspace/memory-items/${enc(memoryItemId)}`);
  },

  async companyGoals(base: string, projectId?: string | null): Promise<CompanyProfile> {
    const to = bindService(base);
    const projects = await fetchProjects(to);
    const project = (projectId ? projects.find((p) => p.id === projectId) : undefined) ?? projects[0];
    if (project && project.id) {
      const item = await findCompanyProfileItem(to, String(project.id));
      if (item) {
        const parsed = parseCompanyProfile(item.content || item.summaryText);
        if (parsed) return parsed;
      }
    }
    return defaultCompanyProfile(project);
  },
  async saveCompanyGoals(base: string, profile: CompanyProfileDraft): Promise<CompanyProfile> {
    const to = bindService(base);
    const projects = await fetchProjects(to);
    const projectId = profile.projectId || projects[0]?.id;
    if (!projectId) throw new Error('PROJECT_REQUIRED_FOR_COMPANY_PROFILE');
    const cleaned = normalizeCompanyProfile(profile);
    const json = companyProfileJson(cleaned);
    const existing = await findCompanyProfileItem(to, projectId);
    const body = {
      title: companyProfileTitle,
      content: json,
      summaryText: json,
      memoryType: 'DECISION',
      visibility: 'PROJECT',
      tags: ['varnu', companyProfileTag],
      pinned: true,
      importanceScore: 5,
    };
    if (existing && existing.id) await patch(to, `/workspace/memory-items/${enc(existing.id)}`, body);
    else await post(to, `/workspace/projects/${enc(projectId)}/memory-items`, body);
    return cleaned;
  },
};
