// Fonts in the real window: Chinese texts and the interface's emoji icons draw as glyphs, not as empty boxes.
// Each character is drawn into a canvas in the page with the page's own font stack; a character no installed
// font covers draws the same missing-glyph box as any other, so different characters giving the same pixels
// (or the pixels of a character no font has) mean the font is missing.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { waitFor } from './lib/app.mjs';
import { startBridgeWindow, stopBridgeWindow } from './lib/page.mjs';
import { skipUnlessBuilt } from './lib/shell.mjs';

const skip = skipUnlessBuilt('varnu-desktop-automation');
let session;
let wd;

// Draws each text at 48 px in black on white and returns its pixels as a fingerprint, how many pixels carry ink,
// and how many of those are coloured (not grey).
const DRAW = `
  const [texts] = arguments;
  const family = getComputedStyle(document.body).fontFamily;
  return texts.map((text) => {
    const canvas = document.createElement('canvas');
    canvas.width = 96;
    canvas.height = 96;
    const ctx = canvas.getContext('2d');
    ctx.fillStyle = '#fff';
    ctx.fillRect(0, 0, 96, 96);
    ctx.fillStyle = '#000';
    ctx.textBaseline = 'middle';
    ctx.font = '48px ' + family;
    ctx.fillText(text, 12, 48);
    const px = ctx.getImageData(0, 0, 96, 96).data;
    let ink = 0, colour = 0, hash = 2166136261;
    for (let i = 0; i < px.length; i += 4) {
      const [r, g, b] = [px[i], px[i + 1], px[i + 2]];
      if (r < 250 || g < 250 || b < 250) ink++;
      if (Math.max(r, g, b) - Math.min(r, g, b) > 40) colour++;
      hash = Math.imul(hash ^ r ^ (g << 8) ^ (b << 16), 16777619) >>> 0;
    }
    return { text, family, ink, colour, hash };
  });`;

before(async () => {
  if (skip) return;
  ({ session, wd } = await startBridgeWindow({ session: { width: 1280, height: 900 } }));
  await waitFor(
    async () => (await wd.execute('return document.readyState === "complete" && !!document.body;')) === true,
    {
      timeoutMs: 20000,
      what: 'the page to load',
    },
  );
});

after(() => stopBridgeWindow({ wd, session }));

test('two Chinese characters and two emoji of the interface draw as different glyphs', { skip }, async () => {
  // 设 and 置 ("设置", Settings); 👥 and 🔗 are icons of the interface. U+10FFFD and U+10FFFC are private-use
  // characters no font here covers: the missing-glyph box.
  const [cjkA, cjkB, emojiA, emojiB, noneA, noneB] = await wd.execute(DRAW, [
    ['设', '置', '👥', '🔗', '\u{10FFFD}', '\u{10FFFC}'],
  ]);
  const box = noneA.hash;
  // The premise of the test: characters without a font are drawn alike.
  assert.equal(noneB.hash, box, 'two characters no font covers should draw the same box');
  for (const g of [cjkA, cjkB, emojiA, emojiB]) {
    assert.ok(g.ink > 50, `${g.text} drew almost nothing (${g.ink} pixels) with ${g.family}`);
    assert.notEqual(g.hash, box, `${g.text} draws as the missing-glyph box with ${g.family}`);
  }
  assert.notEqual(cjkA.hash, cjkB.hash, 'the two Chinese characters draw the same pixels');
  assert.notEqual(emojiA.hash, emojiB.hash, 'the two emoji draw the same pixels');
  // Colour emoji: the icons are drawn in colour, the Chinese characters in the text's black.
  for (const g of [emojiA, emojiB])
    assert.ok(g.colour > 50, `${g.text} is not drawn in colour (${g.colour} coloured pixels)`);
  // (Black text may get a coloured fringe where the screen's settings ask for subpixel smoothing.)
  for (const g of [cjkA, cjkB]) assert.ok(g.colour < g.ink / 5, `${g.text} should draw in black, not in colour`);
});

test('the page in Chinese shows its texts as glyphs in the window', { skip }, async () => {
  // The page's own Chinese texts on screen, drawn the same way from what the document shows.
  await wd.execute('localStorage.setItem("varnu.locale", "zh"); location.reload();');
  await waitFor(
    async () =>
      (await wd.execute(
        'return document.readyState === "complete" && new Set(document.body.innerText.match(/[\\u4e00-\\u9fff]/g)).size >= 2;',
      )) === true,
    {
      timeoutMs: 20000,
      what: 'two distinct Chinese characters in the page',
    },
  );
  const chars = await wd.execute(
    'return [...new Set(document.body.innerText.match(/[\\u4e00-\\u9fff]/g))].slice(0, 8);',
  );
  assert.ok(chars.length >= 2, `the page shows ${chars.length} distinct Chinese characters`);
  const drawn = await wd.execute(DRAW, [[...chars, '\u{10FFFD}']]);
  const box = drawn.pop().hash;
  for (const g of drawn) assert.notEqual(g.hash, box, `${g.text} from the page draws as the missing-glyph box`);
  assert.equal(new Set(drawn.map((g) => g.hash)).size, drawn.length, 'different characters of the page draw alike');
  // For a person to look at: VARNU_SCREENSHOT_DIR keeps a picture of the window.
  if (process.env.VARNU_SCREENSHOT_DIR) {
    const png = await wd.command('GET', '/screenshot');
    fs.mkdirSync(process.env.VARNU_SCREENSHOT_DIR, { recursive: true });
    fs.writeFileSync(path.join(process.env.VARNU_SCREENSHOT_DIR, 'glyphs-window-zh.png'), Buffer.from(png, 'base64'));
  }
});
