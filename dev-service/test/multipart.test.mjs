import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { Readable } from 'node:stream';
import { createHash } from 'node:crypto';
import { boundaryOf, parseMultipart } from '../src/multipart.mjs';

const B = 'XyZ--boundary42';
const crlf = '\r\n';

function body(parts, { preamble = '', epilogue = '' } = {}) {
  let out = preamble;
  for (const p of parts) {
    out += `--${B}${crlf}${p.headers.join(crlf)}${crlf}${crlf}${p.content}${crlf}`;
  }
  return Buffer.from(`${out}--${B}--${crlf}${epilogue}`, 'utf8');
}

const chunked = (buf, sizes) => {
  const chunks = [];
  let at = 0;
  for (const n of sizes) {
    chunks.push(buf.subarray(at, at + n));
    at += n;
  }
  if (at < buf.length) chunks.push(buf.subarray(at));
  return Readable.from(chunks.filter((c) => c.length > 0));
};

const tricky = '--XyZ--boundary4 and \r\n--XyZ--boundar and --XyZ--boundary42 without CRLF in front';
const SAMPLE = body(
  [
    {
      headers: [
        'Content-Disposition: form-data; name="file"; filename="a \\"quoted\\" name;x.txt"',
        'Content-Type: text/plain',
      ],
      content: tricky,
    },
    { headers: ['Content-Disposition: form-data; name="projectId"'], content: 'proj-ops' },
    { headers: ['content-disposition: form-data; name="sessionId"'], content: '' },
    { headers: ['Content-Disposition: form-data; name="role"'], content: 'INPUT' },
  ],
  { preamble: 'ignored preamble\r\n', epilogue: 'ignored epilogue' },
);

function check(parts) {
  assert.deepEqual(
    parts.map((p) => p.name),
    ['file', 'projectId', 'sessionId', 'role'],
  );
  assert.equal(parts[0].filename, 'a "quoted" name;x.txt');
  assert.equal(parts[0].contentType, 'text/plain');
  assert.equal(parts[0].text, tricky);
  assert.equal(parts[0].size, Buffer.byteLength(tricky));
  assert.equal(parts[0].sha256, createHash('sha256').update(tricky).digest('hex'));
  assert.equal(parts[1].filename, null);
  assert.equal(parts[1].text, 'proj-ops');
  assert.equal(parts[2].text, '');
  assert.equal(parts[2].size, 0);
  assert.equal(parts[3].text, 'INPUT');
}

describe('multipart parser', () => {
  test('parses quoted names, empty parts, boundary look-alikes, preamble and epilogue', async () => {
    check(await parseMultipart(Readable.from([SAMPLE]), B));
  });

  test('gives the same parts wherever the chunks split, down to one byte at a time', async () => {
    for (let cut = 1; cut < SAMPLE.length; cut += 1) {
      check(await parseMultipart(chunked(SAMPLE, [cut]), B));
    }
    check(await parseMultipart(chunked(SAMPLE, Array(SAMPLE.length).fill(1)), B));
  });

  test('keeps only the first bytes of a big part and no text for it', async () => {
    const big = 'z'.repeat(10_000);
    const parts = await parseMultipart(
      Readable.from([
        body([{ headers: ['Content-Disposition: form-data; name="file"; filename="z.bin"'], content: big }]),
      ]),
      B,
      { keepBytes: 100, textLimit: 50 },
    );
    assert.equal(parts[0].size, 10_000);
    assert.equal(parts[0].head.length, 100);
    assert.equal(parts[0].text, undefined);
  });

  const broken = [
    [
      'no closing boundary',
      Buffer.from(`--${B}\r\nContent-Disposition: form-data; name="a"\r\n\r\nvalue`),
      'MULTIPART_INCOMPLETE',
    ],
    ['no boundary at all', Buffer.from('just text'), 'MULTIPART_INCOMPLETE'],
    [
      'part without disposition',
      Buffer.from(`--${B}\r\nContent-Type: text/plain\r\n\r\nx\r\n--${B}--\r\n`),
      'MULTIPART_MALFORMED',
    ],
    [
      'part without name',
      Buffer.from(`--${B}\r\nContent-Disposition: form-data; filename="a"\r\n\r\nx\r\n--${B}--\r\n`),
      'MULTIPART_MALFORMED',
    ],
    [
      'headers never end',
      Buffer.concat([Buffer.from(`--${B}\r\nX-Long: `), Buffer.alloc(20_000, 97)]),
      'MULTIPART_MALFORMED',
    ],
    [
      'garbage after boundary',
      Buffer.from(`--${B}junk\r\nContent-Disposition: form-data; name="a"\r\n\r\nx\r\n--${B}--\r\n`),
      'MULTIPART_MALFORMED',
    ],
  ];
  for (const [name, buf, code] of broken) {
    test(`refuses a body with ${name}`, async () => {
      await assert.rejects(parseMultipart(Readable.from([buf]), B), (err) => err.code === code && err.status === 400);
    });
  }

  test('reads the boundary from the content type', () => {
    const cases = [
      ['multipart/form-data; boundary=abc', 'abc'],
      ['multipart/form-data;boundary="a b;c"', 'a b;c'],
      ['Multipart/Form-Data; charset=utf-8; boundary=----WebKitFormBoundaryx', '----WebKitFormBoundaryx'],
      ['multipart/form-data', null],
      ['multipart/mixed; boundary=abc', null],
      ['application/json', null],
      [undefined, null],
    ];
    for (const [ct, expected] of cases) assert.equal(boundaryOf(ct), expected, String(ct));
  });
});
