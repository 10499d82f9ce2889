import { afterEach, describe, expect, it } from 'vitest';
import { defaultWebWorkspaceUrl } from '../settings';
import { normalizeWebImUrl, resolveClientMode, resolveWebImUrl } from './mode';

function at(search: string) {
  window.history.replaceState(null, '', `/${search}`);
}

afterEach(() => at(''));

describe('resolveClientMode', () => {
  it.each([
    ['?mode=web', 'native', 'web'],
    ['', 'web', 'web'],
    ['?mode=native', 'web', 'native'],
    ['?mode=WEB', '', 'native'],
    ['?mode=', 'web', 'web'],
    ['', '', 'native'],
    ['', 'Web', 'native'],
  ])('query %j with stored %j gives %s', (search, stored, mode) => {
    at(search);
    if (stored) window.localStorage.setItem('varnu.clientMode', stored);
    expect(resolveClientMode()).toBe(mode);
  });
});

describe('web workspace address', () => {
  it.each([
    ['https://im.example.test/', 'https://im.example.test/workspace'],
    ['https://im.example.test', 'https://im.example.test/workspace'],
    ['  https://im.example.test/im?x=1#top ', 'https://im.example.test/im?x=1#top'],
    ['not a url', defaultWebWorkspaceUrl],
    ['', defaultWebWorkspaceUrl],
    // The whole window would be sent there: only http(s) addresses are taken.
    ['javascript:alert(1)', defaultWebWorkspaceUrl],
    ['data:text/html,<b>x</b>', defaultWebWorkspaceUrl],
    ['file:///etc/passwd', defaultWebWorkspaceUrl],
  ])('normalizeWebImUrl(%j) = %s', (input, expected) => {
    expect(normalizeWebImUrl(input)).toBe(expected);
  });

  it('webUrl wins over web, both over the stored address, which wins over the default', () => {
    window.localStorage.setItem('varnu.webImUrl', 'https://stored.example.test/');
    at('?web=https://web.example.test/im&webUrl=https://weburl.example.test/');
    expect(resolveWebImUrl()).toBe('https://weburl.example.test/workspace');
    at('?web=https://web.example.test/im');
    expect(resolveWebImUrl()).toBe('https://web.example.test/im');
    at('');
    expect(resolveWebImUrl()).toBe('https://stored.example.test/workspace');
    window.localStorage.clear();
    expect(resolveWebImUrl()).toBe(defaultWebWorkspaceUrl);
  });
});
