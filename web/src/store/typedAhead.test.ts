import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { fireEvent } from '@testing-library/react';
import {
  dropTypedAhead,
  holdTypedAhead,
  installTypedAhead,
  refuseTypedAhead,
  strayCharacter,
  takeTypedAhead,
} from './typedAhead';

const plain = {
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  isComposing: false,
  keyCode: 0,
  defaultPrevented: false,
};

describe('strayCharacter', () => {
  it.each([
    ['a', plain, 'a'],
    ['Ä', plain, 'Ä'],
    [' ', plain, ' '],
    ['😀', plain, '😀'],
    ['中', plain, '中'],
    ['Enter', plain, null],
    ['Tab', plain, null],
    ['Dead', plain, null],
    ['a', { ...plain, ctrlKey: true }, null],
    ['a', { ...plain, metaKey: true }, null],
    ['a', { ...plain, altKey: true }, null],
    ['a', { ...plain, isComposing: true }, null],
    ['a', { ...plain, keyCode: 229 }, null],
    ['a', { ...plain, defaultPrevented: true }, null],
  ])('%j with %j keeps %j', (key, flags, expected) => {
    expect(strayCharacter({ key, ...flags })).toBe(expected);
  });
});

describe('keys typed at nothing', () => {
  let stop: () => void = () => undefined;
  beforeEach(() => {
    window.location.hash = '#/chats';
    (document.activeElement as HTMLElement | null)?.blur();
    stop = installTypedAhead();
  });
  afterEach(() => {
    stop();
    document.querySelectorAll('body > input').forEach((el) => el.remove());
  });

  const typeKeys = (...keys: string[]) => keys.forEach((key) => fireEvent.keyDown(document.body, { key }));

  it('are kept on the chats route, Backspace included, and taken once', () => {
    typeKeys('a', 'b', 'Backspace', 'c');
    expect(takeTypedAhead()).toBe('ac');
    expect(takeTypedAhead()).toBe('');
  });

  it.each(['', '#/', '#/chats', '#/chats?x=1'])('count on the route %j', (hash) => {
    window.location.hash = hash;
    typeKeys('k');
    expect(takeTypedAhead()).toBe('k');
  });

  it('are not kept on another page, and leaving the chats route drops them', () => {
    typeKeys('a');
    window.location.hash = '#/team';
    window.dispatchEvent(new HashChangeEvent('hashchange'));
    typeKeys('b');
    expect(takeTypedAhead()).toBe('');
  });

  it('are not kept while a field has the focus, nor while a composer holds them, and a press drops them', () => {
    const field = document.createElement('input');
    document.body.append(field);
    field.focus();
    fireEvent.keyDown(field, { key: 'x' });
    field.blur();
    const release = holdTypedAhead();
    typeKeys('y');
    release();
    release(); // a second release changes nothing
    typeKeys('z');
    expect(takeTypedAhead()).toBe('z');
    typeKeys('w');
    fireEvent.pointerDown(document.body);
    expect(takeTypedAhead()).toBe('');
  });

  it('a key a handler used (a shortcut) is not kept', () => {
    const use = (event: KeyboardEvent) => event.preventDefault();
    document.body.addEventListener('keydown', use);
    typeKeys('q');
    document.body.removeEventListener('keydown', use);
    expect(takeTypedAhead()).toBe('');
  });

  it('the sign-in page drops what was kept and keeps nothing while it shows; a sign-out drops them too', () => {
    typeKeys('a', 'b');
    const release = refuseTypedAhead();
    expect(takeTypedAhead()).toBe('');
    typeKeys(...'hunter2');
    release();
    release(); // a second release changes nothing
    typeKeys('c');
    expect(takeTypedAhead()).toBe('c');
    typeKeys('d');
    dropTypedAhead();
    expect(takeTypedAhead()).toBe('');
  });
});
