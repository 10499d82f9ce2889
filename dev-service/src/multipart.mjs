// Streaming multipart/form-data parser (RFC 7578). It never holds a whole part:
// it keeps each part's headers, its size, a SHA-256 of its bytes and at most
// `keepBytes` of its beginning, so gigabyte uploads pass through in bounded memory.
import { createHash } from 'node:crypto';
import { HttpError } from './http-util.mjs';

const CRLF = Buffer.from('\r\n');
const HEADER_END = Buffer.from('\r\n\r\n');
const MAX_HEADER_BYTES = 16 * 1024;
const MAX_PARTS = 1000;

export function boundaryOf(contentType) {
  if (typeof contentType !== 'string') return null;
  const [type, ...params] = splitParams(contentType);
  if (type.trim().toLowerCase() !== 'multipart/form-data') return null;
  for (const param of params) {
    const { key, value } = param;
    if (key === 'boundary' && value) return value;
  }
  return null;
}

/**
 * Splits a header value such as `form-data; name="a;b"; filename="x\"y"` into its
 * first token and its key/value parameters, honouring quoted-strings.
 */
function splitParams(text) {
  const out = [];
  let i = 0;
  let first = '';
  while (i < text.length && text[i] !== ';') first += text[i++];
  out.push(first);
  while (i < text.length) {
    i += 1; // skip ';'
    while (i < text.length && /\s/.test(text[i])) i += 1;
    let key = '';
    while (i < text.length && text[i] !== '=' && text[i] !== ';') key += text[i++];
    key = key.trim().toLowerCase();
    let value = '';
    if (text[i] === '=') {
      i += 1;
      if (text[i] === '"') {
        i += 1;
        while (i < text.length && text[i] !== '"') {
          if (text[i] === '\\' && i + 1 < text.length) i += 1;
          value += text[i++];
        }
        i += 1; // closing quote
        while (i < text.length && text[i] !== ';') i += 1;
      } else {
        while (i < text.length && text[i] !== ';') value += text[i++];
        value = value.trim();
      }
    }
    if (key) out.push({ key, value });
  }
  return out;
}

function parsePartHeaders(text) {
  const headers = {};
  for (const line of text.split('\r\n')) {
    if (line === '') continue;
    const colon = line.indexOf(':');
    if (colon <= 0) throw new HttpError(400, 'MULTIPART_MALFORMED', `malformed part header line: ${line.slice(0, 80)}`);
    headers[line.slice(0, colon).trim().toLowerCase()] = line.slice(colon + 1).trim();
  }
  const disposition = headers['content-disposition'];
  if (!disposition) throw new HttpError(400, 'MULTIPART_MALFORMED', 'part without Content-Disposition');
  const [kind, ...params] = splitParams(disposition);
  if (kind.trim().toLowerCase() !== 'form-data') {
    throw new HttpError(400, 'MULTIPART_MALFORMED', `part disposition is not form-data: ${kind}`);
  }
  let name = null;
  let filename = null;
  for (const { key, value } of params) {
    if (key === 'name') name = value;
    else if (key === 'filename') filename = value;
  }
  if (name === null) throw new HttpError(400, 'MULTIPART_MALFORMED', 'part without a name');
  return { headers, name, filename, contentType: headers['content-type'] ?? null };
}

/**
 * Parses a multipart body arriving on `stream`. Resolves with the list of parts:
 * {name, filename, contentType, headers, size, sha256, head (Buffer), text?}.
 * `text` is present for parts of at most `textLimit` bytes.
 */
export function parseMultipart(stream, boundary, { keepBytes = 64 * 1024, textLimit = 4096 } = {}) {
  const delimiter = Buffer.from(`\r\n--${boundary}`);
  const parts = [];
  // A virtual CRLF in front lets the first boundary line match the same delimiter.
  let buf = Buffer.from(CRLF);
  let state = 'preamble';
  let part = null;
  let settled = false;

  return new Promise((resolve, reject) => {
    const fail = (err) => {
      if (settled) return;
      settled = true;
      stream.resume();
      reject(
        err instanceof HttpError
          ? err
          : new HttpError(400, 'MULTIPART_INCOMPLETE', `the body could not be read: ${err?.message || err}`),
      );
    };

    const startPart = (info) => {
      if (parts.length >= MAX_PARTS) throw new HttpError(400, 'MULTIPART_MALFORMED', 'too many parts');
      part = { ...info, size: 0, hash: createHash('sha256'), headChunks: [], headSize: 0 };
    };

    const feedPart = (bytes) => {
      if (bytes.length === 0) return;
      part.size += bytes.length;
      part.hash.update(bytes);
      if (part.headSize < keepBytes) {
        const take = bytes.subarray(0, keepBytes - part.headSize);
        part.headChunks.push(Buffer.from(take));
        part.headSize += take.length;
      }
    };

    const endPart = () => {
      const head = Buffer.concat(part.headChunks);
      const done = {
        name: part.name,
        filename: part.filename,
        contentType: part.contentType,
        headers: part.headers,
        size: part.size,
        sha256: part.hash.digest('hex'),
        head,
      };
      if (part.size <= textLimit) done.text = head.toString('utf8');
      parts.push(done);
      part = null;
    };

    const step = () => {
      for (;;) {
        if (state === 'preamble' || state === 'body') {
          const at = buf.indexOf(delimiter);
          if (at >= 0) {
            if (state === 'body') {
              feedPart(buf.subarray(0, at));
              endPart();
            }
            buf = buf.subarray(at + delimiter.length);
            state = 'after-delimiter';
            continue;
          }
          const safe = buf.length - (delimiter.length - 1);
          if (safe > 0) {
            if (state === 'body') feedPart(buf.subarray(0, safe));
            buf = Buffer.from(buf.subarray(safe));
          }
          return;
        }
        if (state === 'after-delimiter') {
          if (buf.length < 2) return;
          if (buf[0] === 0x2d && buf[1] === 0x2d) {
            state = 'end';
            buf = Buffer.alloc(0);
            return;
          }
          // Transport padding (blanks) may follow the boundary before its CRLF.
          const eol = buf.indexOf(CRLF);
          if (eol < 0) {
            if (buf.length > 256) throw new HttpError(400, 'MULTIPART_MALFORMED', 'boundary line too long');
            return;
          }
          if (buf.subarray(0, eol).toString('latin1').trim() !== '') {
            throw new HttpError(400, 'MULTIPART_MALFORMED', 'garbage after boundary');
          }
          buf = buf.subarray(eol + 2);
          state = 'headers';
          continue;
        }
        if (state === 'headers') {
          // A part with no headers at all starts directly with CRLF.
          if (buf.length >= 2 && buf[0] === 0x0d && buf[1] === 0x0a) {
            throw new HttpError(400, 'MULTIPART_MALFORMED', 'part without Content-Disposition');
          }
          const end = buf.indexOf(HEADER_END);
          if (end < 0) {
            if (buf.length > MAX_HEADER_BYTES)
              throw new HttpError(400, 'MULTIPART_MALFORMED', 'part headers too large');
            return;
          }
          startPart(parsePartHeaders(buf.subarray(0, end).toString('utf8')));
          buf = buf.subarray(end + HEADER_END.length);
          state = 'body';
          continue;
        }
        return; // 'end': the epilogue is ignored
      }
    };

    stream.on('data', (chunk) => {
      if (settled) return;
      try {
        if (state === 'end') return;
        buf = buf.length ? Buffer.concat([buf, chunk]) : chunk;
        step();
      } catch (err) {
        fail(err);
      }
    });
    stream.on('end', () => {
      if (settled) return;
      if (state !== 'end') {
        fail(new HttpError(400, 'MULTIPART_INCOMPLETE', 'multipart body ended before its closing boundary'));
        return;
      }
      settled = true;
      resolve(parts);
    });
    stream.on('error', (err) => fail(err));
    // A client that hangs up mid-body ends the parse instead of leaving it pending.
    stream.on('close', () =>
      fail(new HttpError(400, 'MULTIPART_INCOMPLETE', 'the connection closed before the body ended')),
    );
  });
}

/** The loggable view of a parsed part (no raw bytes). */
export function describePart(p) {
  // `headers` keeps the part's header values as sent (e.g. a filename's escaping).
  const out = {
    name: p.name,
    filename: p.filename,
    contentType: p.contentType,
    size: p.size,
    sha256: p.sha256,
    headers: { ...p.headers },
  };
  if (p.text !== undefined) out.text = p.text;
  return out;
}
