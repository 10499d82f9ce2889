// The session bus through gdbus, every call with a time-limit (some connections of a GTK process never
// answer introspection). Indicators: /org/ayatana/NotificationItem/<id> with its menu at .../Menu.
import { deadline, run } from './util.mjs';

const ITEM_ROOT = '/org/ayatana/NotificationItem';

// Runs `gdbus call`; resolves with its text output, rejects with gdbus's error.
export async function dbusCall(session, { dest, path, method, args = [], timeoutSec = 3 }) {
  const r = await run(
    'gdbus',
    [
      'call',
      '--session',
      '--dest',
      dest,
      '--object-path',
      path,
      '--method',
      method,
      '--timeout',
      String(Math.ceil(deadline(timeoutSec * 1000) / 1000)),
      ...args.map(String),
    ],
    { env: session.env, timeoutMs: (timeoutSec + 2) * 1000 },
  );
  if (r.code !== 0)
    throw new Error(
      `gdbus ${method} on ${dest}${path} failed: ${r.stderr.trim() || (r.timedOut ? 'timed out' : r.code)}`,
    );
  return r.stdout.trim();
}

async function introspectChildren(session, dest, path) {
  // gdbus introspect has no time-limit option of its own: the run's limit kills it. The limit is how long to give a
  // connection that never answers (not a deadline: the caller polls again), so it is not scaled.
  const r = await run('gdbus', ['introspect', '--session', '--dest', dest, '--object-path', path], {
    env: session.env,
    timeoutMs: 3000,
    scaled: false,
  });
  if (r.code !== 0) return [];
  // The first "node" line is the object itself; its children follow indented, without a leading slash.
  return [...r.stdout.matchAll(/^\s+node ([^/\s]\S*) \{/gm)].map((m) => m[1]);
}

export async function listNames(session) {
  const out = await dbusCall(session, {
    dest: 'org.freedesktop.DBus',
    path: '/org/freedesktop/DBus',
    method: 'org.freedesktop.DBus.ListNames',
  });
  return [...out.matchAll(/'([^']+)'/g)].map((m) => m[1]);
}

export async function connectionPid(session, busName) {
  const out = await dbusCall(session, {
    dest: 'org.freedesktop.DBus',
    path: '/org/freedesktop/DBus',
    method: 'org.freedesktop.DBus.GetConnectionUnixProcessID',
    args: [busName],
  });
  return Number(out.match(/uint32 (\d+)/)[1]);
}

// Reads one property; resolves with gdbus's printed value (e.g. "<'main'>").
export async function getProperty(session, busName, path, iface, prop) {
  const out = await dbusCall(session, {
    dest: busName,
    path,
    method: 'org.freedesktop.DBus.Properties.Get',
    args: [iface, prop],
  });
  return out.replace(/^\(/, '').replace(/,\)$/, '');
}

const unwrapString = (v) => v.match(/'((?:[^'\\]|\\.)*)'/)?.[1] ?? null;
const unwrapObjectPath = (v) => v.match(/objectpath '([^']*)'/)?.[1] ?? unwrapString(v);

// Every indicator on the bus: [{busName, pid, id, path, iconName, menuPath}]. `pid` narrows to one process.
export async function listIndicators(session, { pid } = {}) {
  const found = [];
  for (const name of await listNames(session)) {
    if (!name.startsWith(':')) continue;
    let owner;
    try {
      owner = await connectionPid(session, name);
    } catch {
      continue;
    }
    if (pid && owner !== pid) continue;
    for (const child of await introspectChildren(session, name, ITEM_ROOT)) {
      const path = `${ITEM_ROOT}/${child}`;
      const item = { busName: name, pid: owner, id: child, path, iconName: null, menuPath: null };
      try {
        item.iconName = unwrapString(await getProperty(session, name, path, 'org.kde.StatusNotifierItem', 'IconName'));
        item.menuPath = unwrapObjectPath(await getProperty(session, name, path, 'org.kde.StatusNotifierItem', 'Menu'));
      } catch {
        /* a half-registered item: keep what we have */
      }
      found.push(item);
    }
  }
  return found;
}

// The menu's top-level items: [{id, label, enabled, visible}] from com.canonical.dbusmenu GetLayout.
export async function getMenuLayout(session, busName, menuPath) {
  const out = await dbusCall(session, {
    dest: busName,
    path: menuPath,
    method: 'com.canonical.dbusmenu.GetLayout',
    args: ['0', 'int32 -1', '[]'] /* typed, or gdbus reads -1 as an option */,
  });
  const items = [];
  // Children look like <(3, {'label': <'Show Varnu'>, ...}, @av [])>; property values never hold braces here.
  for (const m of out.matchAll(/<\((\d+), \{([^}]*)\}, (?:@av )?\[[^\]]*\]\)>/g)) {
    const props = m[2];
    const label = props.match(/'label': <'((?:[^'\\]|\\.)*)'>/)?.[1] ?? null;
    items.push({
      id: Number(m[1]),
      label,
      enabled: !/'enabled': <false>/.test(props),
      visible: !/'visible': <false>/.test(props),
      type: props.match(/'type': <'([^']*)'>/)?.[1] ?? 'standard',
    });
  }
  return items;
}

// Activates one item the way a desktop's tray does.
export async function clickMenuItem(session, busName, menuPath, itemId) {
  await dbusCall(session, {
    dest: busName,
    path: menuPath,
    method: 'com.canonical.dbusmenu.Event',
    args: [String(itemId), '"clicked"', '<int32 0>', 'uint32 0'],
  });
}
