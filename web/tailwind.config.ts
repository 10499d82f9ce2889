import type { Config } from 'tailwindcss';

// Colours are CSS variables holding "R G B" triplets, so opacity suffixes such as
// "bg-warn/10" work in both themes.
const token = (name: string) => `rgb(var(--c-${name}) / <alpha-value>)`;

const colourNames = [
  'brand',
  'brand-dark',
  'brand-tint',
  'ink',
  'ink-mute',
  'ink-soft',
  'surface',
  'surface-bg',
  'surface-soft',
  'line',
  'info',
  'info-tint',
  'warn',
  'danger',
] as const;

// Every whole percent is an opacity step, so suffixes such as "/28" or "/95" exist.
const opacity = Object.fromEntries(Array.from({ length: 101 }, (_, i) => [String(i), String(i / 100)]));

export default {
  content: ['./index.html', './src/**/*.{ts,tsx}'],
  darkMode: 'class',
  theme: {
    screens: { sm: '640px', md: '768px', lg: '1024px' },
    extend: {
      colors: Object.fromEntries(colourNames.map((name) => [name, token(name)])),
      opacity,
      boxShadow: { elev: '0 8px 32px rgba(20, 30, 50, .12)' },
      fontFamily: {
        sans: ['ui-sans-serif', 'system-ui', '-apple-system', 'BlinkMacSystemFont', 'Segoe UI', 'Inter', 'sans-serif'],
      },
    },
  },
  plugins: [],
} satisfies Config;
