// The page's current web view window and its file drag-and-drop events.
import { listen, type UnlistenFn } from './event';
import { requireInternals } from './internals';

export interface DropPosition {
  x: number;
  y: number;
}

export type DragDropEvent =
  | { type: 'enter'; paths: string[]; position: DropPosition }
  | { type: 'over'; position: DropPosition }
  | { type: 'drop'; paths: string[]; position: DropPosition }
  | { type: 'leave' };

export const dragEventNames = {
  enter: 'rt://drag-enter',
  over: 'rt://drag-over',
  drop: 'rt://drag-drop',
  leave: 'rt://drag-leave',
} as const;

interface PathsPayload {
  paths?: unknown;
  position?: DropPosition;
}

function pathsOf(payload: PathsPayload | null | undefined): string[] {
  const paths = payload?.paths;
  return Array.isArray(paths) ? paths.filter((p): p is string => typeof p === 'string') : [];
}

const origin: DropPosition = { x: 0, y: 0 };

export class RuntimeWebviewWindow {
  constructor(readonly label: string) {}

  /** Subscribes to every drag-and-drop event; the returned function removes every listener. */
  async onDragDropEvent(handler: (event: DragDropEvent) => void): Promise<UnlistenFn> {
    const target = { kind: 'WebviewWindow' as const, label: this.label };
    const stops: UnlistenFn[] = [];
    const stopAll = () => stops.splice(0).forEach((stop) => stop());
    const subscriptions: [string, (payload: PathsPayload | null) => DragDropEvent][] = [
      [dragEventNames.enter, (p) => ({ type: 'enter', paths: pathsOf(p), position: p?.position ?? origin })],
      [dragEventNames.over, (p) => ({ type: 'over', position: p?.position ?? origin })],
      [dragEventNames.drop, (p) => ({ type: 'drop', paths: pathsOf(p), position: p?.position ?? origin })],
      [dragEventNames.leave, () => ({ type: 'leave' })],
    ];
    try {
      for (const [name, toEvent] of subscriptions) {
        stops.push(await listen<PathsPayload | null>(name, (e) => handler(toEvent(e.payload)), target));
      }
    } catch (error) {
      // A half-made subscription is released whole.
      stopAll();
      throw error;
    }
    return stopAll;
  }
}

export function getCurrentWebviewWindow(): RuntimeWebviewWindow {
  return new RuntimeWebviewWindow(requireInternals().metadata.currentWebview.label);
}
