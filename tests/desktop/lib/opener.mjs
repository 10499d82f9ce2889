// The recorder that stands in for the desktop's handler of web addresses (tools/open-recorder): what it was handed.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { repoRoot, runOk, waitFor } from './util.mjs';

// Makes the recorder the session's default handler of http, https, mailto and tel, writing to <session>/opened.log
// (VARNU_OPEN_LOG in the session's environment); resolves with that file's path.
export async function installRecorder(session) {
  const openLog = path.join(session.root, 'opened.log');
  session.env.VARNU_OPEN_LOG = openLog;
  await runOk(
    path.join(repoRoot, 'tests/desktop/tools/open-recorder/install'),
    [session.env.XDG_DATA_HOME, session.env.XDG_CONFIG_HOME],
    { env: session.env },
  );
  return openLog;
}

// The addresses the recorder was handed, in the order it wrote them.
export const recordedAddresses = (openLog) =>
  fs.existsSync(openLog) ? fs.readFileSync(openLog, 'utf8').split('\n').filter(Boolean) : [];

let sentinels = 0;

// Hands one more address to the desktop through the bridge and waits for the recorder to write it down. A hand-over
// the window made before it has been written by then; resolves with the recorded addresses without the sentinel.
export async function handOverSentinel(wd, openLog) {
  const address = `https://127.0.0.1/sentinel?n=open-${process.pid}-${++sentinels}`;
  const r = await wd.executeAsync(
    `const done = arguments[arguments.length - 1];
    window.__RT_INTERNALS__.invoke('open_url', { url: arguments[0] }).then(() => done(true), (e) => done(String(e)));`,
    [address],
  );
  assert.equal(r, true, 'the sentinel address was handed over');
  await waitFor(() => recordedAddresses(openLog).includes(address), {
    timeoutMs: 10000,
    what: 'the recorder to write down the sentinel address',
  });
  return recordedAddresses(openLog).filter((a) => a !== address);
}
