// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { textFor, type BilingualText } from '../text';
import {
  openInfoLabel,
  openInfoText,
  teammatesLabel,
  teammatesText,
  unreadLabel,
  unreadText,
  workingText,
} from './chat';
import { addedAnnouncement, addedText, uploadingAnnouncement, uploadingText } from './drop';
import { loginErrorEntry, loginErrorFallback, loginErrorText } from './login';
import { backendStatusNameText, backendStatusText, moreRemindersText, newActivitiesText } from './shell';

describe('counted and filled-in texts', () => {
  it.each<[string, BilingualText, string, string]>([
    ['unread', unreadText(3), '3 unread', '3 条未读'],
    ['one teammate', teammatesText(1), '1 AI teammate in this chat', '本会话 1 位 AI 成员'],
    ['teammates', teammatesText(4), '4 AI teammates in this chat', '本会话 4 位 AI 成员'],
    ['working', workingText('Mira'), 'Mira · working', 'Mira · 正在干活'],
    ['open info', openInfoText('Launch'), 'Open chat info for Launch', '打开 Launch 会话信息'],
    ['uploading one', uploadingText(1), 'Uploading 1 attachment', '正在上传 1 个附件'],
    ['added two', addedText(2), 'Added 2 attachments', '已添加 2 个附件'],
    ['more reminders', moreRemindersText(2), '+2 more', '+2'],
    ['new activities', newActivitiesText(5), '5 new activities', '5 条新活动'],
    ['pill online', backendStatusText(true, 42), 'Online · 42ms', 'Online · 42ms'],
    ['pill no latency', backendStatusText(true, undefined), 'Online · —ms', 'Online · —ms'],
    ['pill offline', backendStatusText(false, 42), 'Offline', 'Offline'],
    ['pill name', backendStatusNameText(true, 0), 'Backend online, 0 milliseconds', 'Backend online, 0 milliseconds'],
    ['pill name offline', backendStatusNameText(false, undefined), 'Backend offline', 'Backend offline'],
  ])('%s', (_name, entry, en, zh) => {
    expect(textFor(entry, 'en')).toBe(en);
    expect(textFor(entry, 'zh')).toBe(zh);
  });

  it('the locale-taking forms give the same texts as the entries', () => {
    for (const locale of ['en', 'zh']) {
      expect(unreadLabel(7, locale)).toBe(textFor(unreadText(7), locale));
      expect(teammatesLabel(2, locale)).toBe(textFor(teammatesText(2), locale));
      expect(openInfoLabel('X', locale)).toBe(textFor(openInfoText('X'), locale));
      expect(uploadingAnnouncement(3, locale)).toBe(textFor(uploadingText(3), locale));
      expect(addedAnnouncement(1, locale)).toBe(textFor(addedText(1), locale));
      expect(loginErrorText(new Error('nothing known'), locale)).toBe(textFor(loginErrorFallback, locale));
    }
    expect(loginErrorEntry(undefined)).toBe(loginErrorFallback);
  });
});
