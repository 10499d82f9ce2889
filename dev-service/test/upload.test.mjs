import { test, describe, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { createHash, randomBytes } from 'node:crypto';
import { withService, client, signedInService, devPost } from './helpers.mjs';

/** Builds a multipart body by hand, the way the native command does (backslash-escaped filename). */
function form(parts, boundary = `----native${randomBytes(6).toString('hex')}`) {
  const chunks = [];
  for (const p of parts) {
    let head = `--${boundary}\r\nContent-Disposition: form-data; name="${p.name}"`;
    if (p.filename !== undefined)
      head += `; filename="${p.filename.replace(/[\\"\r\n]/g, (c) => `\\${c}`)}"\r\nContent-Type: ${p.type ?? 'application/octet-stream'}`;
    chunks.push(Buffer.from(`${head}\r\n\r\n`), Buffer.from(p.content), Buffer.from('\r\n'));
  }
  chunks.push(Buffer.from(`--${boundary}--\r\n`));
  return { body: Buffer.concat(chunks), contentType: `multipart/form-data; boundary=${boundary}` };
}

async function upload(service, tokens, parts, extraHeaders = {}) {
  const { body, contentType } = form(parts);
  const headers = { 'Content-Type': contentType, ...extraHeaders };
  if (tokens) {
    headers.Authorization = `Bearer ${tokens.token}`;
    headers['X-CSRF-Token'] = tokens.csrfToken;
  }
  const res = await fetch(`${service.url}/workspace/artifacts/upload`, { method: 'POST', headers, body });
  const text = await res.text();
  let json = null;
  try {
    json = JSON.parse(text);
  } catch {
    /* not JSON */
  }
  return { status: res.status, text, json, contentType: res.headers.get('content-type') };
}

describe('artifact upload', () => {
  let service;
  let api;
  before(async () => ({ service, api } = await signedInService()));
  after(() => service.close());
  beforeEach(() => {
    service.reset();
  });

  test('the native form is stored, answered with string ids, listed, logged, announced and downloadable', async () => {
    const content = 'name,qty\r\nwidget,3\r\n';
    const res = await upload(service, api.tokens, [
      { name: 'file', filename: 'stock "march".csv', type: 'text/csv', content },
      { name: 'projectId', content: 'proj-ops' },
      { name: 'role', content: 'INPUT' },
      { name: 'sessionId', content: 'ses-group' },
    ]);
    assert.equal(res.status, 201);
    const { data, fileId, id } = res.json;
    for (const v of [data.id, fileId, id]) assert.equal(typeof v, 'string');
    assert.equal(data.id, fileId);
    assert.equal(data.id, id);
    assert.equal(data.name, 'stock "march".csv');
    assert.equal(data.size, Buffer.byteLength(content));
    assert.equal(data.sessionId, 'ses-group');
    assert.equal(typeof data.metadataJson, 'object');

    const listed = (await api.get('/workspace/artifacts?limit=30&sessionId=ses-group&projectId=proj-ops')).data.items;
    assert.equal(listed[0].id, data.id);
    assert.ok(!('content' in listed[0]));

    const entry = service.log.find((e) => e.path === '/workspace/artifacts/upload');
    assert.deepEqual(
      entry.parts.map((p) => [p.name, p.filename]),
      [
        ['file', 'stock "march".csv'],
        ['projectId', null],
        ['role', null],
        ['sessionId', null],
      ],
    );
    assert.equal(entry.parts[0].contentType, 'text/csv');
    assert.equal(
      entry.parts[0].headers['content-disposition'],
      'form-data; name="file"; filename="stock \\"march\\".csv"',
    );
    assert.equal(entry.parts[0].size, Buffer.byteLength(content));
    assert.equal(entry.parts[3].text, 'ses-group');

    const events = (await api.get('/workspace/sessions/ses-group/events?limit=1')).data.items;
    assert.equal(events[0].eventType, 'ARTIFACT_UPLOADED');
    assert.equal(events[0].payload.artifactId, data.id);

    const dl = await fetch(`${service.url}/workspace/artifacts/${encodeURIComponent(data.id)}/download`);
    assert.equal(dl.status, 200, 'download needs no bearer token');
    assert.equal(await dl.text(), content);
    assert.match(dl.headers.get('content-disposition'), /^attachment; filename="stock _march_.csv"/);
  });

  test('the page form (FormData, with taskId) is accepted too', async () => {
    const fd = new FormData();
    fd.append('file', new Blob([new Uint8Array([0, 1, 2, 255])], { type: 'image/png' }), 'shot.png');
    fd.append('projectId', 'proj-ops');
    fd.append('sessionId', 'ses-dm-iris');
    fd.append('taskId', 'task-contract');
    fd.append('role', 'INPUT');
    const res = await fetch(`${service.url}/workspace/artifacts/upload`, {
      method: 'POST',
      body: fd,
      headers: { Authorization: `Bearer ${api.tokens.token}`, 'X-CSRF-Token': api.tokens.csrfToken },
    });
    assert.equal(res.status, 201);
    const json = await res.json();
    assert.equal(json.data.artifactType, 'IMAGE');
    assert.equal(json.data.taskId, 'task-contract');
    const dl = await fetch(`${service.url}/workspace/artifacts/${json.data.id}/download`);
    assert.deepEqual([...new Uint8Array(await dl.arrayBuffer())], [0, 1, 2, 255]);
  });

  const refusals = [
    ['no projectId part', [{ name: 'file', filename: 'a.txt', content: 'x' }], 400],
    [
      'a blank projectId',
      [
        { name: 'file', filename: 'a.txt', content: 'x' },
        { name: 'projectId', content: '  ' },
      ],
      400,
    ],
    [
      'an unknown project',
      [
        { name: 'file', filename: 'a.txt', content: 'x' },
        { name: 'projectId', content: 'proj-x' },
      ],
      404,
    ],
    [
      'an unknown session',
      [
        { name: 'file', filename: 'a.txt', content: 'x' },
        { name: 'projectId', content: 'proj-ops' },
        { name: 'sessionId', content: 'ses-x' },
      ],
      404,
    ],
    ['no file part', [{ name: 'projectId', content: 'proj-ops' }], 400],
    [
      'a file part without filename',
      [
        { name: 'file', content: 'x' },
        { name: 'projectId', content: 'proj-ops' },
      ],
      400,
    ],
  ];
  for (const [name, parts, status] of refusals) {
    test(`refuses ${name} and stores nothing`, async () => {
      const before = state(service).length;
      const res = await upload(service, api.tokens, parts);
      assert.equal(res.status, status);
      assert.equal(res.json.success, false);
      assert.equal(typeof res.json.error.message, 'string');
      assert.equal(state(service).length, before);
    });
  }

  test('refuses a body that is not multipart, and a request without token', async () => {
    const res = await api.post('/workspace/artifacts/upload', { file: 'x' });
    assert.equal(res.status, 415);
    const anon = await upload(service, null, [
      { name: 'file', filename: 'a.txt', content: 'x' },
      { name: 'projectId', content: 'proj-ops' },
    ]);
    assert.equal(anon.status, 401);
  });

  // The answers the native upload command must cope with, set through /__dev/fault.
  const answers = [
    [
      '502 with an HTML page',
      { status: 502, body: '<html><body><h1>502 Bad Gateway</h1></body></html>' },
      502,
      /^text\/html/,
      '<html><body><h1>502 Bad Gateway</h1></body></html>',
    ],
    [
      '413 with a JSON error',
      { status: 413, body: { error: 'FILE_TOO_LARGE' } },
      413,
      /^application\/json/,
      '{"error":"FILE_TOO_LARGE"}',
    ],
    ['200 with an empty body', { status: 200, body: '' }, 200, null, ''],
    [
      '200 with success false',
      { status: 200, body: { success: false, id: 'i1' } },
      200,
      /json/,
      '{"success":false,"id":"i1"}',
    ],
    [
      '201 naming all three ids',
      { status: 201, body: { data: { id: 'a1' }, fileId: 'f1', id: 'i1' } },
      201,
      /json/,
      '{"data":{"id":"a1"},"fileId":"f1","id":"i1"}',
    ],
    [
      '201 with only fileId',
      { status: 201, body: { data: null, fileId: 'f1' } },
      201,
      /json/,
      '{"data":null,"fileId":"f1"}',
    ],
    ['201 with only id', { status: 201, body: { id: 'i1' } }, 201, /json/, '{"id":"i1"}'],
    ['201 naming no id', { status: 201, body: {} }, 201, /json/, '{}'],
    ['200 with a numeric id', { status: 200, body: { id: 7 } }, 200, /json/, '{"id":7}'],
  ];
  for (const [name, wanted, status, type, text] of answers) {
    test(`fault answer: ${name}, with the parts still logged`, async () => {
      const set = await devPost(service, '/__dev/fault', {
        method: 'POST',
        path: '/workspace/artifacts/upload',
        ...wanted,
      });
      assert.equal(set.status, 200);
      const res = await upload(service, api.tokens, [
        { name: 'file', filename: 'f.txt', content: 'abc' },
        { name: 'projectId', content: 'proj-ops' },
        { name: 'role', content: 'INPUT' },
      ]);
      assert.equal(res.status, status);
      assert.equal(res.text, text);
      if (type) assert.match(res.contentType, type);
      const entry = service.log.findLast((e) => e.path === '/workspace/artifacts/upload');
      assert.deepEqual(
        entry.parts.map((p) => p.name),
        ['file', 'projectId', 'role'],
      );
      // The fault stays until removed: a second upload gets the same answer.
      assert.equal(
        (
          await upload(service, api.tokens, [
            { name: 'file', filename: 'g.txt', content: 'x' },
            { name: 'projectId', content: 'proj-ops' },
          ])
        ).text,
        text,
      );
    });
  }
});

function state(service) {
  return service.state.artifacts;
}

test('a 1 GiB upload streams through in bounded memory and its size and digest are exact', async () => {
  const service = await withService();
  try {
    const api = await client(service);
    const boundary = '----bigbody7f3a';
    const head = Buffer.from(
      `--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="big.bin"\r\nContent-Type: application/octet-stream\r\n\r\n`,
    );
    const tail = Buffer.from(
      `\r\n--${boundary}\r\nContent-Disposition: form-data; name="projectId"\r\n\r\nproj-ops\r\n--${boundary}--\r\n`,
    );
    const total = 1024 * 1024 * 1024;
    const block = Buffer.alloc(4 * 1024 * 1024);
    // Content that repeats the boundary's first bytes makes the search work harder.
    for (let i = 0; i < block.length; i += 1) block[i] = i % 97 === 0 ? 0x2d : (i * 31) & 0xff;
    const hash = createHash('sha256');
    global.gc?.();
    const baseline = process.memoryUsage().rss;
    let peak = baseline;
    const sampler = setInterval(() => {
      peak = Math.max(peak, process.memoryUsage().rss);
    }, 20);

    const answer = await new Promise((resolve, reject) => {
      const req = http.request(
        `${service.url}/workspace/artifacts/upload`,
        {
          method: 'POST',
          headers: {
            'Content-Type': `multipart/form-data; boundary=${boundary}`,
            'Content-Length': head.length + total + tail.length,
            Authorization: `Bearer ${api.tokens.token}`,
            'X-CSRF-Token': api.tokens.csrfToken,
          },
        },
        (res) => {
          let text = '';
          res.setEncoding('utf8');
          res.on('data', (c) => {
            text += c;
          });
          res.on('end', () => resolve({ status: res.statusCode, text }));
        },
      );
      req.on('error', reject);
      let sent = 0;
      const pump = () => {
        while (sent < total) {
          const n = Math.min(block.length, total - sent);
          const piece = n === block.length ? block : block.subarray(0, n);
          hash.update(piece);
          sent += n;
          if (!req.write(piece)) {
            req.once('drain', pump);
            return;
          }
        }
        req.end(tail);
      };
      req.write(head);
      pump();
    });
    clearInterval(sampler);

    assert.equal(answer.status, 201, answer.text);
    const json = JSON.parse(answer.text);
    assert.equal(json.data.size, total);
    assert.equal(json.data.sha256, hash.digest('hex'));
    const growth = peak - baseline;
    assert.ok(growth < 256 * 1024 * 1024, `RSS grew by ${(growth / 1048576).toFixed(0)} MiB while streaming 1 GiB`);
    const dl = await fetch(`${service.url}/workspace/artifacts/${json.data.id}/download`);
    assert.equal(dl.status, 410, 'the bytes of a big upload are not kept');
    await dl.body?.cancel();
  } finally {
    await service.close();
  }
});
