// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { windowTitleFor } from './windowTitle';
import { taskStatusDotClass } from './taskStatus';

describe('windowTitleFor', () => {
  it.each([
    ['/chats', 'Varnu · Chats'],
    ['/team', 'Varnu · Team'],
    ['/team/abc', 'Varnu · Member'],
    ['/discover', 'Varnu · Discover'],
    ['/discover/boss-brief', 'Varnu · Boss Brief'],
    ['/discover/team-growth', 'Varnu · Team Growth'],
    ['/me', 'Varnu · Me'],
    ['/approvals', 'Varnu · Approvals'],
    ['/sessions/s1/info', 'Varnu · Chat Info'],
    ['/help', 'Varnu · Workspace'],
    ['/', 'Varnu · Workspace'],
    ['/chats/extra', 'Varnu · Workspace'],
  ])('%s -> %s', (path, title) => {
    expect(windowTitleFor(path)).toBe(title);
  });
});

describe('taskStatusDotClass', () => {
  it.each([
    ['RUNNING', 'bg-brand pulse-soft'],
    ['QUEUED', 'bg-ink-mute'],
    ['CANCELLED', 'bg-ink-mute'],
    ['BLOCKED', 'bg-warn'],
    ['PAUSED', 'bg-warn'],
    ['SUCCESS', 'bg-brand'],
    ['FAILED', 'bg-danger'],
    ['WEIRD', 'bg-ink-mute'],
  ])('%s -> %s', (status, dot) => {
    expect(taskStatusDotClass(status)).toBe(dot);
  });
});
