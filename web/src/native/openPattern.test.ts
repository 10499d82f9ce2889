// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { isWebAddress, matchesOpenPattern } from './openPattern';

describe('matchesOpenPattern', () => {
  it.each([
    ['https://example.org/a?b=c#d', true],
    ['http://ab', true],
    ['mailto:team@example.org', true],
    ['tel:12', true],
    ['https://été.fr', true],
    ['https://中文', true],
    ['https://_x', true],
    ['https://a', false],
    ['https://', false],
    ['tel:+123', false],
    ['HTTPS://example.org', false],
    ['file:///etc/passwd', false],
    ['javascript:alert(1)', false],
    ['', false],
    // Percent-encoded, blanks and line feeds are ordinary text of the address.
    ['https://example.org/a%20b%0Ac', true],
  ])('%j -> %s', (address, opens) => {
    expect(matchesOpenPattern(address)).toBe(opens);
  });

  it.each([
    'https://ab\nc',
    'https://example.org/\r\nX: y',
    'https://example.org/\t',
    'https://example.org\u007f',
    'https://example.org/\u0001',
    'https://example.org/\u0000x',
    'https:// example.org',
    'https://example.org/a b',
    'mailto:a@b.org?subject=Hi there',
    'https://example.org/\u0085',
    'https://example.org/\u00a0',
    'https://example.org/\u3000',
    'https://example.org/\u2028',
  ])('refuses %j: a control character or a blank anywhere', (address) => {
    expect(matchesOpenPattern(address)).toBe(false);
  });
});

describe('isWebAddress', () => {
  it.each([
    ['https://example.org/', true],
    ['http://127.0.0.1:8080', true],
    ['mailto:a@b.org', false],
    ['not an address', false],
  ])('%j -> %s', (address, web) => {
    expect(isWebAddress(address)).toBe(web);
  });
});
