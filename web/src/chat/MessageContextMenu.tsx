// The page's own menu on a chat message: a right click opens a floating menu at the pointer, a
// long press opens a bottom sheet. Rows of the thread are memoised, so the wrapper reads no store
// value; the menu's DOM (and its store and query reads) exists only while it is open.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
  type MouseEvent,
  type ReactNode,
  type TouchEvent,
} from 'react';
import { createPortal } from 'react-dom';
import { useQueryClient } from '@tanstack/react-query';
import type { ChatMessage, SessionType } from '../api';
import { textFor, toast, useAppStore, useTexts } from '../store';
import { messageMenuTexts as T } from '../store/texts';
import { useWrite } from '../shared/useWrite';
import { useWriteMarker } from '../shared/writeMarker';
import { messageMenuRows, type MessageMenuAction } from './messageMenuRows';
import { runMessageMenuAction, type MessageMenuTarget } from './messageMenuActions';

export interface MessageContextMenuProps {
  msg: ChatMessage;
  children: ReactNode;
  onReply?: (msg: ChatMessage) => void;
  onDelete?: (msg: ChatMessage) => void;
  chatScope?: SessionType;
  directAgentId?: string;
  directAgentName?: string;
}

export const longPressMs = 600;
/** The least room kept between the floating menu and the window's edges. */
export const menuWindowMarginPx = 8;

export interface MenuPlacement {
  left: number;
  top: number;
  /** Set when the menu is taller than the window allows: it then scrolls. */
  maxHeight?: number;
}

/**
 * Where the floating menu opened at `pointer` goes, by its measured size: at the pointer when it fits,
 * else moved left or up just enough to stay inside the window; a menu taller than the window starts at
 * the top margin and scrolls. (Fixed 200 px and 280 px margins left the rows of a wider or taller menu,
 * up to 551 px for a source message, outside the window.)
 */
export function placeMenu(
  pointer: { x: number; y: number },
  size: { width: number; height: number },
  view: { width: number; height: number },
  margin = menuWindowMarginPx,
): MenuPlacement {
  const room = Math.max(0, view.height - 2 * margin);
  const left = Math.max(margin, Math.min(pointer.x, view.width - size.width - margin));
  if (size.height > room) return { left, top: margin, maxHeight: room };
  return { left, top: Math.max(margin, Math.min(pointer.y, view.height - size.height - margin)) };
}

type OpenState = { kind: 'menu'; x: number; y: number } | { kind: 'sheet' } | null;

export function MessageContextMenu({ children, ...target }: MessageContextMenuProps) {
  const [open, setOpen] = useState<OpenState>(null);
  const timer = useRef<number | null>(null);
  const longPressed = useRef(false);

  const cancelTimer = () => {
    if (timer.current !== null) window.clearTimeout(timer.current);
    timer.current = null;
  };
  useEffect(() => cancelTimer, []);

  const onContextMenu = (event: MouseEvent<HTMLDivElement>) => {
    event.preventDefault();
    setOpen({ kind: 'menu', x: event.clientX, y: event.clientY });
  };
  const onTouchStart = () => {
    cancelTimer();
    longPressed.current = false;
    timer.current = window.setTimeout(() => {
      timer.current = null;
      longPressed.current = true;
      setOpen({ kind: 'sheet' });
    }, longPressMs);
  };
  const onTouchEnd = (event: TouchEvent<HTMLDivElement>) => {
    cancelTimer();
    // The press that opened the sheet must not arrive as a click or an outside press.
    if (longPressed.current) event.preventDefault();
    longPressed.current = false;
  };
  const close = useCallback(() => setOpen(null), []);

  return (
    <div onContextMenu={onContextMenu} onTouchStart={onTouchStart} onTouchEnd={onTouchEnd} onTouchMove={cancelTimer}>
      {children}
      {open
        ? createPortal(<MessageMenu open={open} target={target as MessageMenuTarget} onClose={close} />, document.body)
        : null}
    </div>
  );
}

interface MessageMenuProps {
  open: NonNullable<OpenState>;
  target: MessageMenuTarget;
  onClose: () => void;
}

function MessageMenu({ open, target, onClose }: MessageMenuProps) {
  const t = useTexts();
  const client = useQueryClient();
  const hasSession = useAppStore((s) => s.currentSessionId !== null);
  // One action at a time: every row waits while one runs.
  const actions = useWriteMarker<MessageMenuAction>();
  const running = actions.marker;
  const action = useWrite({
    marker: { on: actions, of: (id: MessageMenuAction) => id, exclusive: true },
    send: (id: MessageMenuAction) => runMessageMenuAction(id, target, client),
    done: () => {
      if (mounted.current) onClose();
    },
    failure: () => textFor(T.actionFailed, useAppStore.getState().locale),
  });
  const mounted = useRef(true);
  const boxRef = useRef<HTMLDivElement | null>(null);

  useEffect(() => {
    mounted.current = true;
    const onPress = (event: Event) => {
      const box = boxRef.current;
      if (box && event.target instanceof Node && box.contains(event.target)) return;
      onClose();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    document.addEventListener('mousedown', onPress);
    document.addEventListener('keydown', onKey);
    return () => {
      mounted.current = false;
      document.removeEventListener('mousedown', onPress);
      document.removeEventListener('keydown', onKey);
    };
  }, [onClose]);

  const rows = messageMenuRows({ ...target, hasSession, hasDelete: Boolean(target.onDelete) });

  // Measured before the first paint, so the menu is never seen outside the window.
  const [placement, setPlacement] = useState<MenuPlacement | null>(null);
  const pointerX = open.kind === 'menu' ? open.x : 0;
  const pointerY = open.kind === 'menu' ? open.y : 0;
  useLayoutEffect(() => {
    if (open.kind !== 'menu' || !boxRef.current) return;
    const box = boxRef.current;
    const size = { width: box.offsetWidth, height: box.offsetHeight };
    setPlacement(
      placeMenu({ x: pointerX, y: pointerY }, size, { width: window.innerWidth, height: window.innerHeight }),
    );
  }, [open.kind, pointerX, pointerY]);

  const press = (id: MessageMenuAction) => {
    if (actions.running()) return;
    if (id === 'copy') {
      // Called inside the press: WebKitGTK grants the clipboard only during a user gesture.
      const locale = useAppStore.getState().locale;
      let written: Promise<void>;
      try {
        written = navigator.clipboard.writeText(target.msg.text);
      } catch (error) {
        written = Promise.reject(error);
      }
      written.then(
        () => toast.success(textFor(T.copied, locale)),
        () => toast.error(textFor(T.copyFailed, locale)),
      );
      onClose();
      return;
    }
    void action.run(id);
  };

  const list = (
    <ul role="menu" aria-label={t(T.menuLabel)} className="py-1">
      {rows.map((row) =>
        row.divider ? (
          <li key={row.id} role="presentation" className="px-3 pb-1 pt-2 text-[11px] text-ink-mute">
            {t(row.label)}
          </li>
        ) : (
          <li key={row.id} role="none">
            <button
              type="button"
              role="menuitem"
              data-testid={`message-context-${row.id}`}
              disabled={running !== null}
              aria-busy={running === row.id}
              onMouseDown={(event) => {
                event.preventDefault();
                event.stopPropagation();
                press(row.id);
              }}
              onClick={(event) => {
                event.preventDefault();
                event.stopPropagation();
              }}
              className={`flex w-full items-center gap-2 px-3 py-1.5 text-left text-sm hover:bg-surface-soft disabled:opacity-60 ${
                row.danger ? 'text-danger' : 'text-ink'
              }`}
            >
              <span aria-hidden="true" className="w-4 text-center">
                {row.icon}
              </span>
              <span className="min-w-0 flex-1 truncate">{t(row.label)}</span>
              {running === row.id ? <span aria-hidden="true">...</span> : null}
            </button>
          </li>
        ),
      )}
    </ul>
  );

  if (open.kind === 'menu') {
    const style: CSSProperties = placement
      ? { left: placement.left, top: placement.top, maxHeight: placement.maxHeight }
      : // Measured at the window's corner, where nothing squeezes its width.
        { left: 0, top: 0, visibility: 'hidden' };
    return (
      <div
        ref={boxRef}
        data-testid="message-context-menu"
        onMouseDown={(event) => event.stopPropagation()}
        style={style}
        className="fixed z-[300] min-w-[180px] max-w-[280px] overflow-y-auto rounded-lg border border-line bg-surface shadow-elev"
      >
        {list}
      </div>
    );
  }
  return (
    <div className="fixed inset-0 z-[300]" data-testid="message-context-sheet">
      <div className="absolute inset-0 bg-black/40" aria-hidden="true" onClick={onClose} />
      <div
        ref={boxRef}
        onMouseDown={(event) => event.stopPropagation()}
        className="absolute inset-x-0 bottom-0 max-h-[80vh] overflow-y-auto rounded-t-2xl bg-surface pb-3 shadow-elev"
      >
        <div className="mx-auto my-2 h-1 w-10 rounded-full bg-line" aria-hidden="true" />
        {list}
        <div className="px-3 pt-1">
          <button
            type="button"
            onClick={onClose}
            className="w-full rounded-lg bg-surface-soft py-2 text-sm font-medium text-ink"
          >
            {t(T.cancel)}
          </button>
        </div>
      </div>
    </div>
  );
}
