export { NoticeBox } from './NoticeBox';
export type { NoticeBoxProps } from './NoticeBox';
export { StatTile } from './StatTile';
export type { StatTileProps } from './StatTile';
export { LabeledSection } from './LabeledSection';
export type { LabeledSectionProps } from './LabeledSection';
export { InlineField } from './InlineField';
export type { InlineFieldProps } from './InlineField';
