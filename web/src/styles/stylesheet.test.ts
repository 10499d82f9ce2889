// @vitest-environment node
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import autoprefixer from 'autoprefixer';
import postcss from 'postcss';
import tailwindcss from 'tailwindcss';
import { beforeAll, describe, expect, it } from 'vitest';

const source = join(dirname(fileURLToPath(import.meta.url)), 'index.css');
let css = '';

beforeAll(async () => {
  // The same PostCSS config the build uses (a string specifier: the config has no type declarations).
  const configModule: string = '../../postcss.config.js';
  const postcssConfig = (await import(/* @vite-ignore */ configModule)).default as {
    plugins: { tailwindcss: { config: string } };
  };
  const tailwindOptions = postcssConfig.plugins.tailwindcss;
  // Generate against a small content sample instead of the whole tree, so the test sees exactly these classes.
  const config = { ...(await import(tailwindOptions.config)).default, content: [{ raw: SAMPLE, extension: 'html' }] };
  css = (await postcss([tailwindcss(config), autoprefixer()]).process(readFileSync(source, 'utf8'), { from: source }))
    .css;
}, 60_000);

const SAMPLE =
  '<span class="bg-brand text-brand border-surface"></span><div class="bg-warn/10 bg-ink/28 bg-surface/95 bg-surface-bg text-ink border-line hover:bg-brand-dark shadow-elev md:flex lg:grid sm:block placeholder:text-ink-mute from-brand to-info"></div>';

// The page's source files, tests left out.
function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const file = join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(file);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [file] : [];
  });
}

function block(selector: string): string {
  const start = css.indexOf(`${selector} {`);
  expect(start, `no rule for ${selector}`).toBeGreaterThanOrEqual(0);
  return css.slice(start, css.indexOf('}', start));
}

describe('stylesheet', () => {
  it.each([
    ['brand', '14 165 111', '33 208 138'],
    ['brand-dark', '8 107 73', '20 162 107'],
    ['ink', '20 33 61', '236 239 246'],
    ['surface', '255 255 255', '17 21 29'],
    ['surface-bg', '247 249 251', '8 11 17'],
    ['line', '229 234 240', '35 42 54'],
    ['warn', '217 119 6', '245 158 11'],
    ['danger', '220 38 38', '239 68 68'],
  ])('token --c-%s is %s in light and %s in dark', (name, light, dark) => {
    expect(block(':root')).toContain(`--c-${name}: ${light};`);
    expect(block(':root.dark')).toContain(`--c-${name}: ${dark};`);
  });

  it('defines all fourteen tokens in both themes and the inset variables', () => {
    expect(block(':root').match(/--c-[a-z-]+:/g)).toHaveLength(14);
    expect(block(':root.dark').match(/--c-[a-z-]+:/g)).toHaveLength(14);
    expect(block(':root')).toContain('--varnu-visual-viewport-width: 100vw');
  });

  it.each([
    ['.bg-warn\\/10', 'rgb(var(--c-warn) / 0.1)'],
    ['.bg-ink\\/28', 'rgb(var(--c-ink) / 0.28)'],
    ['.bg-surface\\/95', 'rgb(var(--c-surface) / 0.95)'],
  ])('%s gives the token at that opacity', (selector, value) => {
    expect(block(selector)).toContain(value);
  });

  it('has the shadow, the breakpoints and the application classes', () => {
    expect(block('.shadow-elev')).toContain('0 8px 32px rgba(20, 30, 50, .12)');
    for (const width of ['640px', '768px', '1024px']) expect(css).toContain(`@media (min-width: ${width})`);
    for (const name of [
      'native-titlebar',
      'native-bottom-tabbar',
      'varnu-sr-only',
      'varnu-skip-link',
      'pulse-soft',
      'drop-active',
      'drag-region',
      'no-drag',
    ]) {
      expect(css).toContain(`.${name}`);
    }
  });

  it("dims a pulsing dot by fading its own colours to 0.45, never by a change of the engine's layers", () => {
    const dim = block('.pulse-soft.varnu-pulse-dim');
    for (const alpha of ['--tw-bg-opacity', '--tw-border-opacity', '--tw-text-opacity']) {
      expect(dim).toContain(`${alpha}: 0.45`);
    }
    // The colours the dots use read those variables.
    expect(block('.bg-brand')).toContain('var(--tw-bg-opacity');
    expect(block('.text-brand')).toContain('var(--tw-text-opacity');
    expect(block('.border-surface')).toContain('var(--tw-border-opacity');
    // A faded border does not show the dot's background through it.
    expect(block('.pulse-soft')).toContain('background-clip: padding-box');
    // Opacity, transforms or a layer of its own would make every flip repaint the page under the dot.
    for (const rule of css.match(/\.pulse-soft[^{]*\{[^}]*\}/g) ?? []) {
      expect(rule).not.toMatch(/(^|[\s{;])(opacity|transform|will-change|filter)\s*:/);
    }
    expect(css).not.toMatch(/@keyframes/);
  });

  it('gives every pulsing dot in the page colours that the dim step fades', () => {
    // Class lists naming the class among others (the class alone is the pulse clock's look-up).
    const strings = sourceFiles(join(dirname(source), '..')).flatMap((file) =>
      Array.from(readFileSync(file, 'utf8').matchAll(/(["'`])([^"'`]*\bpulse-soft\b[^"'`]*)\1/g), (m) => m[2]).filter(
        (classes) => classes.trim() !== 'pulse-soft',
      ),
    );
    expect(strings.length).toBeGreaterThan(0);
    for (const classes of strings) {
      const list = classes.split(/\s+/);
      // A colour with a fixed alpha ("bg-brand/60") or an opacity utility would not dim.
      expect(
        list.filter((c) => /^(bg|text|border)-[a-z-]+\/\d+$|^opacity-/.test(c)),
        classes,
      ).toEqual([]);
      expect(
        list.some((c) => /^(bg|text)-(brand|warn|danger|info|ink(-mute|-soft)?)$/.test(c)),
        classes,
      ).toBe(true);
    }
  });

  it("hides the engine's clear button only where a search field draws its own", () => {
    expect(css).toMatch(/input\[type='search'\]\.native-own-clear::-webkit-search-cancel-button/);
    expect(css).not.toMatch(/input\[type='search'\]::-webkit-search-cancel-button/);
  });
});
