// The composer, the message menu and the task audit inside the real desktop window (automation build
// through WebKitWebDriver, under Xvfb with a private D-Bus session), against dev-service at the page's
// default address 127.0.0.1:8080: the voice button's warning (WebKitGTK has no speech recognition), Copy
// from the page's own menu pasted back into the composer with the keyboard, a right click that opens the
// page's menu and not the engine's, and "Open full Web audit" handed to the desktop's handler.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { waitFor } from './lib/app.mjs';
import {
  clickShown,
  ELEMENT,
  handOverSentinel,
  recordedAddresses,
  shownElement,
  startPageWindow,
  stopPageWindow,
} from './lib/pagewindow.mjs';
import { skipUnlessBuilt } from './lib/shell.mjs';
import { KEYS } from './lib/webdriver.mjs';

const skipBuild = skipUnlessBuilt('varnu-desktop-automation');

let skip = skipBuild;
let session;
let service;
let wd;
let openLog;

// The first shown element `css` selects whose text contains `text` (when given), and a click on it.
const element = (css, text) => shownElement(wd, css, text);
const click = (css, text) => clickShown(wd, css, text);

// A real right click through the automation's pointer on the element's centre.
async function rightClick(css, text) {
  const id = await element(css, text);
  await wd.execute('arguments[0].scrollIntoView({ block: "center" }); return null;', [{ [ELEMENT]: id }]);
  const origin = { [ELEMENT]: id };
  await wd.command('POST', '/actions', {
    actions: [
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', origin, x: 0, y: 0 },
          { type: 'pointerDown', button: 2 },
          { type: 'pointerUp', button: 2 },
        ],
      },
    ],
  });
  await wd.command('DELETE', '/actions');
}

const toastTexts = () =>
  wd.execute(
    'return Array.from(document.querySelectorAll(\'[data-testid="native-toast"]\')).map((el) => el.textContent);',
  );

async function toast(text) {
  await waitFor(async () => ((await toastTexts()).some((t) => t.includes(text)) ? true : null), {
    timeoutMs: 10000,
    what: `the toast "${text}"`,
  });
}

const openedAddresses = () => recordedAddresses(openLog);

async function openChats() {
  await waitFor(
    () => wd.execute('return !!document.querySelector(\'[data-testid="native-shell"]\');').then((ok) => ok || null),
    {
      timeoutMs: 30000,
      what: 'the signed-in shell',
    },
  );
  await wd.execute('location.hash = "#/chats"; return null;');
  await element('[data-testid="native-chat-title"]', 'Launch war room');
  await element('[data-testid="native-chat-message"]', 'The checklist is half done');
}

before(async () => {
  if (skip) return;
  const up = await startPageWindow();
  if (up.skip) {
    skip = up.skip;
    return;
  }
  ({ service, session, wd, openLog } = up);
});

after(() => stopPageWindow({ wd, session, service }));

test('the voice button says the web view cannot transcribe', { skip: skipBuild }, async (t) => {
  if (skip) return t.skip(skip);
  await openChats();
  const hasRecognizer = await wd.execute(
    'return typeof (window.SpeechRecognition || window.webkitSpeechRecognition) === "function";',
  );
  assert.equal(hasRecognizer, false, 'WebKitGTK offers no speech recognition');
  await click('[data-testid="native-voice-button"]');
  await toast('This system WebView does not support voice transcription. Use dictation or type text.');
  const pressed = await wd.execute(
    'return document.querySelector(\'[data-testid="native-voice-button"]\').getAttribute("aria-pressed");',
  );
  assert.equal(pressed, 'false');
});

test(
  "a right click opens the page's own menu; Copy then Ctrl+V puts the text in the composer",
  { skip: skipBuild },
  async (t) => {
    if (skip) return t.skip(skip);
    await openChats();
    await wd.execute(`window.__menuEvents = [];
    document.addEventListener('contextmenu', (e) => window.__menuEvents.push(e.defaultPrevented), { capture: false });
    return null;`);
    await rightClick('[data-testid="native-chat-message"]', 'The checklist is half done');
    await element('[data-testid="message-context-menu"]');
    // The page's handler suppressed the engine's own menu.
    assert.deepEqual(await wd.execute('return window.__menuEvents;'), [true]);

    await click('[data-testid="message-context-copy"]');
    await toast('Copied');
    const input = await element('[data-testid="native-chat-input"]');
    await wd.command('POST', `/element/${input}/clear`, {});
    await wd.command('POST', `/element/${input}/click`, {});
    await wd.command('POST', `/element/${input}/value`, { text: `${KEYS.CONTROL}v${KEYS.CONTROL}` });
    const value = await waitFor(
      async () => {
        const v = await wd.execute('return document.querySelector(\'[data-testid="native-chat-input"]\').value;');
        return v ? v : null;
      },
      { timeoutMs: 10000, what: 'the pasted text' },
    );
    assert.equal(value, 'The checklist is half done; waiting on the discount decision.');
  },
);

test('"Open full Web audit" hands exactly its address to the desktop', { skip: skipBuild }, async (t) => {
  if (skip) return t.skip(skip);
  await openChats();
  await rightClick('[data-testid="native-chat-message"]', 'Compare competitor pricing');
  await click('[data-testid="message-context-replay"]');
  await element('#native-task-audit-title', 'Compare competitor pricing');
  const shown = await wd.execute(
    `return Array.from(document.querySelectorAll('[data-testid="native-task-audit-drawer"] footer div'))
      .map((el) => el.textContent).find((t) => t.includes('audit=')) ?? null;`,
  );
  assert.ok(shown, 'the address is shown under the button');
  fs.rmSync(openLog, { force: true });
  const before = await wd.url();
  await click('[data-testid="native-task-audit-open-web"]');
  await waitFor(() => (openedAddresses().length ? true : null), {
    timeoutMs: 10000,
    what: 'the recorder to log the address',
  });
  // A second hand-over the click made has been written down once the sentinel's has.
  assert.deepEqual(await handOverSentinel(wd, openLog), [shown]);
  assert.match(shown, /^https?:\/\/[^?]+\/workspace\?audit=task-pricing$/);
  assert.equal(await wd.url(), before, 'the web view stayed on its page');
});
