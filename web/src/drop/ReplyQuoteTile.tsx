// The quote tile moved to shared/ (the composer shows it too); kept here for the drop views' imports.
export { ReplyQuoteTile, replyQuoteLength } from '../shared/ReplyQuoteTile';
