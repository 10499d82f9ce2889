// Reading a task's audit: which trace is the browser check, what its receipt says, what the
// Continue actions hand to the composer, and the address of the full audit in the web workspace.
import type { Task, Trace } from '../../api';
import type { BilingualText } from '../../store';
import { isWebAddress } from '../../native';
import { taskAuditTexts as T } from '../../store/texts';

export const maxReceiptEntries = 6;
export const continueBaseLimit = 900;
export const webUrlKey = 'varnu.webUrl';
export const browserToolName = 'varnu-browser-service';

type Plain = Record<string, unknown>;

function asPlainObject(value: unknown): Plain | undefined {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return undefined;
  const proto = Object.getPrototypeOf(value) as unknown;
  return proto === Object.prototype || proto === null ? (value as Plain) : undefined;
}

export function isBrowserQaTrace(trace: Trace): boolean {
  if (trace.toolName === browserToolName) return true;
  const meta = asPlainObject(trace.metadata);
  if (meta?.browserService === true) return true;
  const kind = meta ? (meta.workPackageKind ?? meta.kind) : undefined;
  if (kind !== undefined && kind !== null && String(kind).toLowerCase() === 'browser_qa') return true;
  const words = `${trace.title ?? ''} ${trace.content ?? ''}`.toLowerCase();
  return /browser[_\-\s]?qa/u.test(words) || words.includes('浏览器');
}

/** The metadata, then its `browserReceipt` and `result` when they are plain objects. */
function receiptPlaces(trace: Trace): Plain[] {
  const meta = asPlainObject(trace.metadata);
  if (!meta) return [];
  const places = [meta];
  for (const key of ['browserReceipt', 'result']) {
    const nested = asPlainObject(meta[key]);
    if (nested) places.push(nested);
  }
  return places;
}

export function receiptText(trace: Trace | undefined, keys: readonly string[]): string {
  if (!trace) return '';
  for (const place of receiptPlaces(trace)) {
    for (const key of keys) {
      const value = place[key];
      if (typeof value === 'string' && value.trim()) return value.trim();
    }
  }
  return '';
}

export function receiptTextList(trace: Trace | undefined, keys: readonly string[]): string[] {
  if (!trace) return [];
  const out: string[] = [];
  const add = (value: unknown) => {
    if (typeof value !== 'string') return;
    const text = value.trim();
    if (text && !out.includes(text)) out.push(text);
  };
  for (const place of receiptPlaces(trace)) {
    for (const key of keys) {
      const value = place[key];
      if (Array.isArray(value)) value.forEach(add);
      else add(value);
    }
  }
  return out.slice(0, maxReceiptEntries);
}

export interface BrowserReceiptView {
  trace: Trace;
  targetUrl: string;
  status: string;
  failureReason: string;
  sources: string[];
  screenshots: string[];
}

function lastWhere(traces: readonly Trace[], test: (trace: Trace) => boolean): Trace | undefined {
  for (let i = traces.length - 1; i >= 0; i -= 1) if (test(traces[i])) return traces[i];
  return undefined;
}

export function browserReceiptOf(traces: readonly Trace[], task: Task | undefined): BrowserReceiptView | undefined {
  const trace = lastWhere(traces, isBrowserQaTrace);
  if (!trace) return undefined;
  return {
    trace,
    targetUrl: receiptText(trace, ['targetUrl', 'url', 'pageUrl', 'entry']),
    status: receiptText(trace, ['status', 'result', 'outcome']) || task?.status || '',
    failureReason: receiptText(trace, ['failureReason', 'errorMessage', 'reason']),
    sources: receiptTextList(trace, ['sources', 'sourceUrls', 'urls']),
    screenshots: receiptTextList(trace, ['screenshots', 'screenshotUrls', 'screenshotUrl']),
  };
}

export function toolTraceOf(traces: readonly Trace[]): Trace | undefined {
  return lastWhere(
    traces,
    (trace) => trace.type === 'TOOL_RESULT' || trace.type === 'TOOL_ERROR' || Boolean(trace.toolName),
  );
}

/** The footer's Continue text: the lead-in and the first 900 characters of the best result text. */
export function continueText(traces: readonly Trace[], task: Task | undefined, pick: (e: BilingualText) => string) {
  const base = (toolTraceOf(traces)?.content ?? '').trim() || task?.outputText || task?.inputText || task?.title || '';
  return `${pick(T.continueLead)}${Array.from(base).slice(0, continueBaseLimit).join('')}`;
}

/** The browser section's Continue QA text, with the page and the previous failure when known. */
export function continueQaText(receipt: BrowserReceiptView, pick: (e: BilingualText) => string): string {
  let text = pick(T.continueQaLead);
  if (receipt.targetUrl) text += `\n${pick(T.page)}: ${receipt.targetUrl}`;
  if (receipt.failureReason) text += `\n${pick(T.previousFailure)}: ${receipt.failureReason}`;
  return text;
}

function storedWebUrl(): string {
  try {
    return window.localStorage.getItem(webUrlKey) ?? '';
  } catch {
    return '';
  }
}

function withAudit(base: string, taskId: string): string | undefined {
  const withPath = base.includes('/workspace') ? base : `${base.replace(/\/+$/u, '')}/workspace`;
  if (!isWebAddress(withPath)) return undefined;
  try {
    const url = new URL(withPath);
    url.searchParams.set('audit', taskId);
    return url.toString();
  } catch {
    return undefined;
  }
}

/**
 * The full audit in the web workspace. A stored base that gives no absolute http(s) address
 * falls back to the product's default one, so the link always leads somewhere sensible.
 */
export function webAuditUrl(taskId: string, defaultBase: string, stored: string = storedWebUrl()): string {
  const base = stored.trim();
  return (base ? withAudit(base, taskId) : undefined) ?? withAudit(defaultBase, taskId) ?? defaultBase;
}
