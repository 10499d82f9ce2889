// Screenshots for a person to look at, taken only when VARNU_SHOTS_DIR names a folder for them; nothing asserts them.
import { test } from 'node:test';
import { startStack } from './harness.mjs';

export const shotsDir = process.env.VARNU_SHOTS_DIR;

/** Writes <name>.png of `page` when VARNU_SHOTS_DIR is set (options go to page.screenshot). */
export async function keepShot(page, name, options = {}) {
  if (shotsDir) await page.screenshot({ path: `${shotsDir}/${name}.png`, ...options });
}

// Each language in both themes, each theme narrow and wide.
export const looks = [
  { width: 390, locale: 'zh', theme: 'dark' },
  { width: 390, locale: 'en', theme: 'light' },
  { width: 1280, locale: 'en', theme: 'dark' },
  { width: 1280, locale: 'zh', theme: 'light' },
];

/**
 * The test "screenshots in both languages and themes, narrow and wide" (skipped without VARNU_SHOTS_DIR): for each
 * look, a fresh stack in that viewport, language and theme, handed to `take(stack, shot)`; `shot(page, name,
 * options)` writes <name>-<width>-<locale>-<theme>.png (options go to page.screenshot).
 */
export function testEachLook(take) {
  test('screenshots in both languages and themes, narrow and wide', { skip: !shotsDir }, async () => {
    for (const { width, locale, theme } of looks) {
      const stack = await startStack({
        viewport: { width, height: 844 },
        storage: { 'varnu.locale': locale, 'varnu.theme': theme },
      });
      try {
        await take(stack, (page, name, options = {}) =>
          page.screenshot({ path: `${shotsDir}/${name}-${width}-${locale}-${theme}.png`, ...options }),
        );
      } finally {
        await stack.stop();
      }
    }
  });
}
