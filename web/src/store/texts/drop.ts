// Fixed texts of the drop zone, the drop tray and the reply quote tile (English / Chinese).
import { textFor, type BilingualText } from '../text';

export const dropTexts = {
  zoneLabel: { en: 'Drop or attach files', zh: '拖入或添加附件' },
  dropToAttach: { en: 'Drop to attach', zh: '松手附到对话' },
  chooseFiles: { en: 'Choose files', zh: '选文件' },
  chooseFilesName: { en: 'Choose files', zh: '选择文件' },
  url: { en: 'URL', zh: '链接' },
  addUrl: { en: 'Add URL', zh: '添加链接' },
  screenshot: { en: 'Screenshot', zh: '截图' },
  captureScreenshot: { en: 'Capture screenshot', zh: '截取屏幕' },
  dragHint: { en: 'or drag anything here', zh: '或拖文件到这里' },
  urlInput: { en: 'URL to add', zh: '要添加的链接' },
  urlPlaceholder: { en: 'https://… (Enter to add, Esc to cancel)', zh: 'https://… (回车确认 / Esc 取消)' },
  add: { en: 'Add', zh: '添加' },
  uploadFailed: { en: 'Attachment upload failed', zh: '附件上传失败' },
  addedToTray: { en: 'Added to dropped items', zh: '已添加到附件暂存盘' },
  selectRegion: { en: 'Select a screenshot region', zh: '请选择截图区域' },
  screenshotAdded: { en: 'Screenshot added', zh: '截图已添加' },
  screenshotCancelled: { en: 'Screenshot cancelled', zh: '已取消截图' },
  screenshotFailed: { en: 'Screenshot failed: ', zh: '截图失败: ' },
  trayLabel: { en: 'Dropped items tray', zh: '附件暂存盘' },
  trayHeader: { en: 'Dropped · ', zh: '已扔进来 · ' },
  clear: { en: 'Clear', zh: '清空' },
  clearName: { en: 'Clear dropped items', zh: '清空附件暂存盘' },
  uploading: { en: 'uploading…', zh: '上传中…' },
  failed: { en: 'failed', zh: '失败' },
  removeTip: { en: 'Remove', zh: '移除' },
  removePrefix: { en: 'Remove ', zh: '移除 ' },
  replyingTo: { en: 'Replying to', zh: '引用' },
  cancelReply: { en: 'Cancel reply', zh: '取消引用' },
} satisfies Record<string, BilingualText>;

export function uploadingText(count: number): BilingualText {
  return { en: `Uploading ${count} attachment${count === 1 ? '' : 's'}`, zh: `正在上传 ${count} 个附件` };
}

export function addedText(count: number): BilingualText {
  return { en: `Added ${count} attachment${count === 1 ? '' : 's'}`, zh: `已添加 ${count} 个附件` };
}

export function uploadingAnnouncement(count: number, locale: string): string {
  return textFor(uploadingText(count), locale);
}

export function addedAnnouncement(count: number, locale: string): string {
  return textFor(addedText(count), locale);
}
